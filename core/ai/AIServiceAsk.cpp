// Questions about the history: the search plan, the candidates and the pick.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <unordered_set>

#include <nlohmann/json.hpp>
#include <unicode/uchar.h>

#include "core/ai/AIError.h"
#include "core/ai/AIGate.h"
#include "core/ai/AIGuards.h"
#include "core/ai/AIPrompts.h"
#include "core/ai/AIService.h"
#include "core/ai/AIStructured.h"
#include "core/ai/AskEntities.h"
#include "core/ai/AskKind.h"
#include "core/policy/SecretDetector.h"
#include "core/text/Graphemes.h"
#include "core/text/Regex.h"
#include "core/text/UnicodeText.h"

namespace vd {
namespace {

constexpr std::int64_t planTokens = 120;
constexpr std::int64_t pickTokens = 200;

constexpr std::string_view consentSummary =
    "your question and up to 8 matching clips (the first 300 characters of each)";
constexpr std::string_view consentNote =
    "\n\n(then up to 8 matching clips, 300 characters each, found by searching on this computer; "
    "you will see them before they are sent)";

void throwIfStopped(std::stop_token stop) {
  if (stop.stop_requested()) throw AIError::cancelled();
}

std::string_view trimmed(std::string_view text) {
  return UnicodeText::trim(text, UnicodeText::isWhiteOrLineBreak);
}

// The first `count` characters.
std::string prefix(std::string_view text, std::size_t count) {
  Graphemes g(text);
  std::size_t pos = 0;
  for (std::size_t n = 0; n < count && pos != Graphemes::npos && pos < text.size(); ++n) pos = g.after(pos);
  if (pos == Graphemes::npos || pos > text.size()) pos = text.size();
  return std::string(text.substr(0, pos));
}

std::string valid(std::string_view text) {
  return UnicodeText::isValidUtf8(text) ? std::string(text) : UnicodeText::repaired(text);
}

// Control characters (NUL among them) carry nothing a search needs.
std::string withoutControls(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t pos = 0; pos < text.size();) {
    const std::size_t at = pos;
    const char32_t cp = UnicodeText::decode(text, pos);
    if (u_iscntrl(static_cast<UChar32>(cp))) continue;
    out.append(text.substr(at, pos - at));
  }
  return out;
}

const std::vector<Regex>& injectionRes() {
  static const std::vector<Regex> res = [] {
    std::vector<Regex> v;
    for (auto p : AIGuards::injectionPatterns) v.emplace_back("(?i)" + std::string(p));
    return v;
  }();
  return res;
}

// Every match taken out; nothing when the pattern gave up.
std::optional<std::string> removeAll(const Regex& re, const std::string& text) {
  const auto wide = utf16(text);
  Regex::Scanner scan(re, wide);
  std::string out;
  std::int32_t from = 0;
  std::int32_t kept = 0;
  while (from <= wide.length()) {
    const auto s = scan.find(from);
    if (s.stopped) return std::nullopt;
    if (!s.match) break;
    out += utf8(wide, kept, s.match->start);
    kept = s.match->end;
    from = s.match->end > s.match->start ? s.match->end : s.match->end + 1;
  }
  out += utf8(wide, kept, wide.length());
  return out;
}

std::string whyLine(const std::vector<std::string>& keywords, AskKind kind) {
  std::string why = "Found by: " + UnicodeText::join(keywords, ", ");
  if (kind != AskKind::any) why += ", kind " + std::string(id(kind));
  return why;
}

bool allowedSource(const ClipRecord& c, const std::set<std::string, std::less<>>& ignoredApps) {
  return !c.secret && !ignoredApps.contains(c.sourceApp.value_or(""));
}

nlohmann::json parsed(std::string_view json) {
  try {
    auto j = nlohmann::json::parse(json);
    if (!j.is_object()) throw AIError::badResponse();
    return j;
  } catch (const nlohmann::json::exception&) {
    throw AIError::badResponse();
  }
}

// A whole number, clamped to the 64-bit range: JSON readers hold numbers
// past it as floating point. A fraction or a non-number is nothing.
std::optional<std::int64_t> integer(const nlohmann::json& v) {
  if (v.is_number_unsigned()) {
    const auto u = v.get<std::uint64_t>();
    return u > static_cast<std::uint64_t>(INT64_MAX) ? INT64_MAX : static_cast<std::int64_t>(u);
  }
  if (v.is_number_integer()) return v.get<std::int64_t>();
  if (v.is_number_float()) {
    const double d = v.get<double>();
    if (!std::isfinite(d) || d != std::floor(d)) return std::nullopt;
    if (d >= 9.2e18) return INT64_MAX;
    if (d <= -9.2e18) return INT64_MIN;
    return static_cast<std::int64_t>(d);
  }
  return std::nullopt;
}

}  // namespace

AIService::Plan AIService::decodePlan(std::string_view json) {
  const auto j = parsed(json);
  Plan plan;
  const auto keywords = j.find("keywords");
  if (keywords == j.end() || !keywords->is_array()) throw AIError::badResponse();
  for (const auto& k : *keywords) {
    if (!k.is_string()) throw AIError::badResponse();
    plan.keywords.push_back(k.get<std::string>());
  }
  if (const auto kind = j.find("kind"); kind != j.end() && !kind->is_null()) {
    if (!kind->is_string()) throw AIError::badResponse();
    plan.kind = kind->get<std::string>();
  }
  if (const auto days = j.find("daysBack"); days != j.end() && !days->is_null()) {
    const auto v = integer(*days);
    if (!v) throw AIError::badResponse();
    plan.daysBack = v;
  }
  return plan;
}

AIService::Pick AIService::decodePick(std::string_view json) {
  const auto j = parsed(json);
  const auto clip = j.find("clip");
  const auto answer = j.find("answer");
  if (clip == j.end() || answer == j.end() || !answer->is_string()) throw AIError::badResponse();
  Pick pick;
  const auto number = integer(*clip);
  if (!number) throw AIError::badResponse();
  pick.clip = *number;
  pick.answer = answer->get<std::string>();
  return pick;
}

std::vector<ClipRecord> AIService::gather(const std::vector<std::string>& keywords,
                                          std::optional<Date> since, const AskSearch& search) {
  std::vector<ClipRecord> all = search(UnicodeText::join(keywords, " "), since);
  if (all.empty() && keywords.size() >= 2) {
    std::unordered_set<std::int64_t> seen;
    for (const auto& keyword : keywords) {
      for (auto& clip : search(keyword, since)) {
        if (seen.insert(clip.id).second) all.push_back(std::move(clip));
      }
    }
    std::stable_sort(all.begin(), all.end(),
                     [](const ClipRecord& a, const ClipRecord& b) { return a.created > b.created; });
  }
  if (since) std::erase_if(all, [&](const ClipRecord& c) { return c.created < *since; });
  return all;
}

AskResult AIService::ruleAnswer(std::string_view kind, const std::vector<ClipRecord>& clips,
                                const std::string& why, AskResult::How how) {
  AskResult result;
  result.how = how;
  result.why = why;
  for (const auto& clip : clips) {
    if (clip.kind == ClipKind::image || clip.kind == ClipKind::file) continue;
    auto value = AskEntities::extract(kind, clip.text);
    if (!value) continue;
    result.answer = std::move(value);
    result.source = clip;
    for (const auto& other : clips) {
      if (result.closest.size() == maxClosest) break;
      if (other.id != clip.id) result.closest.push_back(other);
    }
    return result;
  }
  for (std::size_t i = 0; i < clips.size() && i < maxClosest; ++i) result.closest.push_back(clips[i]);
  return result;
}

bool AIService::sendable(const ClipRecord& clip, const std::set<std::string, std::less<>>& ignoredApps) {
  if (!allowedSource(clip, ignoredApps)) return false;
  if (clip.kind != ClipKind::text && clip.kind != ClipKind::richText && clip.kind != ClipKind::code &&
      clip.kind != ClipKind::json) {
    return false;
  }
  const auto t = trimmed(clip.text);
  if (AIGate::isSingleLink(t) || UnicodeText::characterCount(t) <= 1) return false;
  // The whole stored text, not just what would be sent: a key past the
  // first 300 characters still keeps the clip home.
  return SecretDetector::verdict(t).kind == SecretVerdict::Kind::normal && !AIGate::containsSecret(clip.text);
}

std::string AIService::candidateText(std::string_view text) {
  std::string t = prefix(trimmed(valid(text)), candidateChars);
  for (const auto& re : injectionRes()) {
    if (!re.ok()) continue;
    auto removed = removeAll(re, t);
    // A pattern that gives up on the text sends nothing of it.
    if (!removed) return {};
    t = std::move(*removed);
  }
  t = AIGate::maskLinks(t);
  std::replace(t.begin(), t.end(), '\n', ' ');
  return t;
}

AskResult AIService::ask(std::string_view question, const AskSearch& search, Date now,
                         std::stop_token stop) const {
  throwIfStopped(stop);
  const std::string q = prefix(trimmed(valid(question)), maxQuestionChars);
  if (UnicodeText::characterCount(q) < static_cast<std::size_t>(minQuestionChars)) {
    throw AIError::blocked(std::string(questionTooShort));
  }
  const bool cloud = backend->kind() == AIEngineKind::cloud;
  auto askConsent = [&](AIConsentRequest request) {
    if (!consent) throw AIError::cancelled();
    const bool allowed = consent(request, stop);
    throwIfStopped(stop);
    if (!allowed) throw AIError::cancelled();
  };

  if (cloud) {
    askConsent({backend->destination(), std::string(consentSummary), "Question: " + q + std::string(consentNote)});
  }

  const Plan plan = decodePlan(backend->structured(
      AIRequest{std::string(AIPrompts::planInstructions), AIPrompts::planMessage(q), planTokens, 0},
      AIStructured::plan, stop));
  throwIfStopped(stop);

  // Model output goes no further than the search's own quoting: each
  // keyword bounded and stripped of control characters.
  std::vector<std::string> keywords;
  for (const auto& raw : plan.keywords) {
    if (keywords.size() == maxAskKeywords) break;
    std::string k = prefix(withoutControls(trimmed(valid(raw))), maxKeywordChars);
    if (UnicodeText::characterCount(k) > 1) keywords.push_back(std::move(k));
  }
  const AskKind kind = plan.kind ? askKindFrom(*plan.kind).value_or(AskKind::any) : AskKind::any;
  std::optional<Date> since;
  if (plan.daysBack && *plan.daysBack >= 1 && *plan.daysBack <= maxDaysBack) {
    since = now - static_cast<Date>(*plan.daysBack) * 86400.0;
  }

  AskResult result;
  result.how = AskResult::How::model;
  if (keywords.empty()) {
    result.why = std::string(noSearchWords);
    return result;
  }

  const std::vector<ClipRecord> candidates = gather(keywords, since, search);
  throwIfStopped(stop);
  const std::string why = whyLine(keywords, kind);

  if (kind == AskKind::link) {
    std::vector<ClipRecord> allowed;
    for (const auto& c : candidates) {
      if (allowedSource(c, ignoredApps)) allowed.push_back(c);
    }
    return ruleAnswer("link", allowed, why, AskResult::How::rules);
  }

  // The pool: for a value kind, the clips holding such a value first;
  // without any, every sendable clip.
  const bool valueKind = kind == AskKind::email || kind == AskKind::phone || kind == AskKind::number ||
                         kind == AskKind::address;
  std::vector<ClipRecord> pool;
  std::vector<ClipRecord> withValue;
  for (const auto& c : candidates) {
    if (pool.size() == maxCandidates && (!valueKind || withValue.size() == maxCandidates)) break;
    if (!sendable(c, ignoredApps)) continue;
    if (valueKind && withValue.size() < maxCandidates && AskEntities::extract(id(kind), c.text)) {
      withValue.push_back(c);
    }
    if (pool.size() < maxCandidates) pool.push_back(c);
  }
  if (valueKind && !withValue.empty()) pool = std::move(withValue);
  throwIfStopped(stop);

  result.why = why;
  if (pool.empty()) return result;

  std::vector<std::string> texts;
  texts.reserve(pool.size());
  for (const auto& c : pool) texts.push_back(candidateText(c.text));

  if (cloud) {
    AIConsentRequest request{backend->destination(),
                             std::to_string(texts.size()) +
                                 " clips from your history (the first 300 characters of each)",
                             AIPrompts::candidateBlock(texts)};
    request.alwaysAsk = true;
    askConsent(std::move(request));
  }

  const Pick pick = decodePick(backend->structured(
      AIRequest{std::string(AIPrompts::answerInstructions), AIPrompts::answerMessage(q, texts), pickTokens, 0},
      AIStructured::answer, stop));
  throwIfStopped(stop);

  for (std::size_t i = 0; i < pool.size() && i < maxClosest; ++i) result.closest.push_back(pool[i]);
  if (pick.clip < 1 || pick.clip > static_cast<std::int64_t>(pool.size())) return result;
  const ClipRecord& chosen = pool[static_cast<std::size_t>(pick.clip - 1)];
  const std::string answer(trimmed(pick.answer));
  if (answer.empty() || chosen.text.find(answer) == std::string::npos) return result;
  result.answer = answer;
  result.source = chosen;
  std::erase_if(result.closest, [&](const ClipRecord& c) { return c.id == chosen.id; });
  return result;
}

}  // namespace vd
