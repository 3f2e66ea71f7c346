#include "core/ai/AIService.h"

#include <algorithm>

#include <nlohmann/json.hpp>
#include <set>
#include <vector>

#include "core/ai/AIError.h"
#include "core/ai/AIGate.h"
#include "core/ai/AIGuards.h"
#include "core/ai/AIPrompts.h"
#include "core/ai/RuleLabels.h"
#include "core/text/UnicodeText.h"

namespace vd {
namespace {

std::string valid(std::string_view text) {
  return UnicodeText::isValidUtf8(text) ? std::string(text) : UnicodeText::repaired(text);
}

std::string trimmed(std::string_view text) {
  return std::string(UnicodeText::trim(text, UnicodeText::isWhiteOrLineBreak));
}

std::string joined(const std::vector<std::string>& pieces) { return UnicodeText::join(pieces, "\n\n"); }

bool isAny(char32_t cp, std::u32string_view set) { return set.find(cp) != std::u32string_view::npos; }

// Both ends of `text` without the code points of `set`.
std::string trimmedOf(std::string_view text, std::u32string_view set) {
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t next = start;
    if (!isAny(UnicodeText::decode(text, next), set)) break;
    start = next;
  }
  std::size_t end = text.size();
  while (end > start) {
    std::size_t p = end - 1;
    while (p > start && (static_cast<unsigned char>(text[p]) & 0xC0) == 0x80) --p;
    std::size_t q = p;
    if (!isAny(UnicodeText::decode(text, q), set)) break;
    end = p;
  }
  return std::string(text.substr(start, end - start));
}

bool holdsWhite(std::string_view text) {
  for (std::size_t pos = 0; pos < text.size();) {
    if (UnicodeText::isWhiteOrLineBreak(UnicodeText::decode(text, pos))) return true;
  }
  return false;
}

bool injected(std::string_view text) {
  const auto s = AIGuards::stripInstructionLikeSentences(text);
  return s.removed > 0 || s.stopped;
}

std::string singular(std::string word) {
  if (word.ends_with("ies")) return word.substr(0, word.size() - 3) + "y";
  if (word.ends_with('s') && UnicodeText::characterCount(word) > 3) word.pop_back();
  return word;
}

void throwIfStopped(std::stop_token stop) {
  if (stop.stop_requested()) throw AIError::cancelled();
}

}  // namespace

double AIService::temperature(AIAction action) {
  switch (action) {
    case AIAction::summarise: return 0.2;
    case AIAction::translate: return 0.1;
    case AIAction::fix: return 0.0;
    case AIAction::rewrite: return 0.3;
    case AIAction::custom: return 0.3;
  }
  return 0.3;
}

std::optional<AILabel> AIService::cleanLabel(std::string_view rawTitle,
                                             const std::vector<std::string>& rawTags, ClipKind,
                                             const std::vector<std::string>& existingTags) {
  std::string title = trimmedOf(valid(rawTitle), U" \n\t\"'`\u201C\u201D\u2018\u2019");
  while (title.ends_with('.')) title.pop_back();
  std::size_t words = 0;
  bool inWord = false;
  for (char c : title) {
    if (c != ' ' && !inWord) ++words;
    inWord = c != ' ';
  }
  if (words == 0 || words > 8 || UnicodeText::characterCount(title) > 70 || injected(title)) {
    return std::nullopt;
  }

  static const std::set<std::string, std::less<>> generic = {"text", "code", "clip", "link", "image", "json"};
  AILabel label{title, {}};
  for (const auto& raw : rawTags) {
    std::string tag = UnicodeText::lower(trimmedOf(valid(raw), U"# \n\t\"'"));
    if (tag.empty() || holdsWhite(tag) || UnicodeText::characterCount(tag) > 24 || injected(tag)) {
      continue;
    }
    const std::string one = singular(tag);
    for (const auto& existing : existingTags) {
      if (singular(UnicodeText::lower(valid(existing))) == one) {
        tag = valid(existing);
        break;
      }
    }
    if (generic.contains(UnicodeText::lower(tag))) continue;
    if (std::find(label.tags.begin(), label.tags.end(), tag) != label.tags.end()) continue;
    label.tags.push_back(std::move(tag));
    if (label.tags.size() == 3) break;
  }
  return label;
}

bool AIService::labelNeedsModel(const ClipRecord& clip,
                                const std::set<std::string, std::less<>>& ignoredApps) {
  if (AIGate::reason(clip, ignoredApps, minClipChars)) return false;
  if (clip.kind != ClipKind::text && clip.kind != ClipKind::richText && clip.kind != ClipKind::code) {
    return false;
  }
  if (RuleLabels::isRuleOnly(clip)) return false;
  const std::string t = trimmed(valid(clip.text));
  // A character is at most a few bytes; only the count near the bounds matters.
  if (t.size() > 1500 * 64) return false;
  const std::size_t n = UnicodeText::characterCount(t);
  return n >= 40 && n <= 1500;
}

std::optional<AILabel> AIService::label(const ClipRecord& clip,
                                        const std::vector<std::string>& existingTags,
                                        std::stop_token stop) const {
  throwIfStopped(stop);
  if (!labelNeedsModel(clip, ignoredApps)) return std::nullopt;
  const std::string text =
      AIGate::maskLinks(AIGuards::stripInstructionLikeSentences(trimmed(valid(clip.text))).text);
  const std::size_t characters = UnicodeText::characterCount(text);
  if (characters < 20) return std::nullopt;
  if (backend->kind() == AIEngineKind::cloud) {
    if (!consent) throw AIError::cancelled();
    const bool allowed = consent(
        AIConsentRequest{backend->destination(), std::to_string(characters) + " characters from this clip", text},
        stop);
    throwIfStopped(stop);
    if (!allowed) throw AIError::cancelled();
  }
  const AIRequest request{std::string(AIPrompts::labelInstructions), AIPrompts::labelMessage(text), 120, 0.2};
  std::string reply;
  try {
    reply = backend->structured(request, AIStructured::label, stop);
  } catch (const AIError& e) {
    if (e.kind() == AIError::Kind::badResponse) return std::nullopt;
    throw;
  }
  throwIfStopped(stop);
  // The answer as its schema has it: a string title, tags (if any) an
  // array of strings; anything else is no answer.
  const auto json = nlohmann::json::parse(reply, nullptr, false);
  if (!json.is_object()) return std::nullopt;
  const auto title = json.find("title");
  if (title == json.end() || !title->is_string()) return std::nullopt;
  std::vector<std::string> tags;
  if (const auto t = json.find("tags"); t != json.end()) {
    if (!t->is_array()) return std::nullopt;
    for (const auto& tag : *t) {
      if (!tag.is_string()) return std::nullopt;
      tags.push_back(tag.get<std::string>());
    }
  }
  return cleanLabel(title->get<std::string>(), tags, clip.kind, existingTags);
}

std::int64_t AIService::tokenBudget(std::size_t characters) {
  const auto half = static_cast<std::int64_t>(characters / 2);
  return characters > 2500 ? std::min<std::int64_t>(half, 3700) + 300
                           : std::min<std::int64_t>(half, 1000) + 200;
}

void AIService::report(int done, int total) const {
  if (progress) progress(done, total);
}

AIService::Outcome AIService::run(AIAction action, RewriteStyle style, std::string_view language,
                                  std::string_view instruction, const ClipRecord& clip,
                                  const ConfirmInjected& confirmInjected,
                                  std::stop_token stop) const {
  throwIfStopped(stop);
  if (const auto why = AIGate::reason(clip, ignoredApps, minClipChars)) throw AIError::blocked(*why);
  const std::string instructionText = valid(instruction);
  if (action == AIAction::custom &&
      UnicodeText::characterCount(UnicodeText::trim(instructionText, UnicodeText::isWhiteOrLineBreak)) <
          static_cast<std::size_t>(minInstructionChars)) {
    throw AIError::blocked(std::string(instructionTooShort));
  }

  std::string text = trimmed(valid(clip.text));
  int stripped = 0;
  if (AIGuards::looksInjected(text)) {
    if (action == AIAction::summarise) {
      auto s = AIGuards::stripInstructionLikeSentences(text);
      text = std::move(s.text);
      stripped = s.removed;
    } else {
      const bool send = confirmInjected && confirmInjected(stop);
      throwIfStopped(stop);
      if (!send) throw AIError::blocked(std::string(injectionDeclined));
    }
  }

  if (backend->kind() == AIEngineKind::cloud) {
    if (!consent) throw AIError::cancelled();
    const AIConsentRequest request{
        backend->destination(),
        std::to_string(UnicodeText::characterCount(text)) + " characters from this clip", text};
    const bool allowed = consent(request, stop);
    throwIfStopped(stop);
    if (!allowed) throw AIError::cancelled();
  }

  // The engine's own limit, for summaries too: a chunk over it can overflow
  // a small model's context.
  const std::size_t limit = static_cast<std::size_t>(std::max(backend->maxChunkChars(), 1));
  const bool fits = UnicodeText::characterCount(text) <= limit;
  auto send = [&](std::string_view chunk) {
    return one(chunk, action, style, language, instructionText, stop);
  };

  if (action == AIAction::summarise) {
    if (fits) return Outcome{send(text), stripped, 1};
    const auto chunks = AIGuards::chunks(text, limit);
    if (chunks.size() > static_cast<std::size_t>(maxSummaryChunks)) {
      throw AIError::blocked(std::string(tooLongToSummarize));
    }
    const int n = static_cast<int>(chunks.size());
    std::vector<std::string> partial;
    for (int i = 0; i < n; ++i) {
      report(i, n + 1);
      partial.push_back(send(chunks[static_cast<std::size_t>(i)]));
    }
    report(n, n + 1);
    const std::string all = joined(partial);
    if (UnicodeText::characterCount(all) > limit) return Outcome{all, stripped, n};
    return Outcome{send(all), stripped, n};
  }

  const std::vector<std::string> chunks = fits ? std::vector<std::string>{text} : AIGuards::chunks(text, limit);
  const int n = static_cast<int>(chunks.size());
  std::vector<std::string> replies;
  for (int i = 0; i < n; ++i) {
    report(i, n);
    replies.push_back(send(chunks[static_cast<std::size_t>(i)]));
  }
  report(n, n);
  return Outcome{joined(replies), stripped, n};
}

std::string AIService::one(std::string_view chunk, AIAction action, RewriteStyle style,
                           std::string_view language, std::string_view instruction,
                           std::stop_token stop) const {
  const auto words = static_cast<std::int64_t>(UnicodeText::wordCount(chunk));
  AIRequest request{
      std::string(AIPrompts::base) + "\n" + AIPrompts::task(action, language, style, words, instruction),
      AIPrompts::userMessage(chunk), tokenBudget(UnicodeText::characterCount(chunk)),
      temperature(action)};
  for (int attempt = 0; attempt < 2; ++attempt) {
    throwIfStopped(stop);
    if (attempt > 0) request.temperature = temperature(action) + retryTemperatureStep;
    std::string reply;
    try {
      reply = backend->text(request, stop);
    } catch (const AIError& e) {
      if (e.kind() != AIError::Kind::badResponse && e.kind() != AIError::Kind::declined) throw;
      continue;
    }
    throwIfStopped(stop);
    const std::string cleaned =
        AIGuards::cleanOutput(AIGuards::restoreDelimiters(reply, chunk), chunk);
    if (AIGuards::validate(action, style, chunk, cleaned).empty()) return cleaned;
  }
  throw AIError::blocked(std::string(chunkFailed));
}

}  // namespace vd
