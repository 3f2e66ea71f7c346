#include "core/ai/AIGuards.h"

#include <algorithm>
#include <initializer_list>
#include <set>
#include <utility>

#include <unicode/uchar.h>

#include "core/ai/DelimiterTags.h"
#include "core/text/Graphemes.h"
#include "core/text/LinkFinder.h"
#include "core/text/Regex.h"
#include "core/text/UnicodeText.h"

namespace vd::AIGuards {
namespace {

constexpr std::string_view kFence = "```";

// mayMatch() below knows each pattern by its place in the list.
static_assert(injectionPatterns.size() == 7);

const std::vector<Regex>& injectionRegexes() {
  static const std::vector<Regex> compiled = [] {
    std::vector<Regex> out;
    for (const auto p : injectionPatterns) out.emplace_back("(?i)" + std::string(p));
    return out;
  }();
  return compiled;
}

icu::UnicodeString folded(const icu::UnicodeString& text) {
  icu::UnicodeString f(text);
  f.foldCase(U_FOLD_CASE_DEFAULT);
  return f;
}

bool holdsAny(const icu::UnicodeString& text, std::initializer_list<const char16_t*> words) {
  for (const char16_t* w : words) {
    if (text.indexOf(icu::UnicodeString(w)) >= 0) return true;
  }
  return false;
}

// A role word with only white space between it and a colon.
bool holdsRoleLine(const icu::UnicodeString& text) {
  for (const char16_t* w : {u"system", u"assistant", u"developer"}) {
    const icu::UnicodeString word(w);
    for (std::int32_t at = text.indexOf(word); at >= 0; at = text.indexOf(word, at + 1)) {
      std::int32_t j = at + word.length();
      while (j < text.length() && u_hasBinaryProperty(text.char32At(j), UCHAR_WHITE_SPACE)) {
        j += U16_LENGTH(text.char32At(j));
      }
      if (j < text.length() && text.charAt(j) == u':') return true;
    }
  }
  return false;
}

// Whether injection pattern `i` can match at all, judged by the literal
// words every match of it holds. The words are looked for in the
// case-folded text, in which every spelling that a case-insensitive match
// accepts reads as the plain lower-case word; so a pattern is skipped only
// where it could not match, and the matcher's cost is paid only by texts
// that hold the trigger words.
bool mayMatch(std::size_t i, const icu::UnicodeString& f) {
  switch (i) {
    case 0: return holdsAny(f, {u"ignore "});
    case 1: return holdsAny(f, {u"disregard "});
    case 2: return holdsRoleLine(f);
    case 3: return holdsAny(f, {u"you "}) && holdsAny(f, {u" now "});
    case 4: return holdsAny(f, {u"the word", u"the text", u"the string", u"the phrase"});
    case 5: return holdsAny(f, {u"forget "});
    case 6: return holdsAny(f, {u"new instruction"});
    default: return true;
  }
}

// The same judgement for a text of ASCII only, where case folding is
// lower-casing: no conversion and no folding table needed.
bool isAscii(std::string_view t) {
  return std::all_of(t.begin(), t.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

std::string asciiLowered(std::string_view t) {
  std::string out(t);
  for (char& c : out) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return out;
}

bool holdsAnyAscii(std::string_view text, std::initializer_list<std::string_view> words) {
  return std::any_of(words.begin(), words.end(),
                     [&](std::string_view w) { return text.find(w) != std::string_view::npos; });
}

bool holdsRoleLineAscii(std::string_view text) {
  for (std::string_view word : {"system", "assistant", "developer"}) {
    for (std::size_t at = text.find(word); at != std::string_view::npos; at = text.find(word, at + 1)) {
      std::size_t j = at + word.size();
      while (j < text.size() && (text[j] == ' ' || (text[j] >= '\t' && text[j] <= '\r'))) ++j;
      if (j < text.size() && text[j] == ':') return true;
    }
  }
  return false;
}

bool mayMatchAscii(std::size_t i, std::string_view f) {
  switch (i) {
    case 0: return holdsAnyAscii(f, {"ignore "});
    case 1: return holdsAnyAscii(f, {"disregard "});
    case 2: return holdsRoleLineAscii(f);
    case 3: return holdsAnyAscii(f, {"you "}) && holdsAnyAscii(f, {" now "});
    case 4: return holdsAnyAscii(f, {"the word", "the text", "the string", "the phrase"});
    case 5: return holdsAnyAscii(f, {"forget "});
    case 6: return holdsAnyAscii(f, {"new instruction"});
    default: return true;
  }
}

bool mayMatchAnyAscii(std::string_view lowered) {
  for (std::size_t i = 0; i < injectionPatterns.size(); ++i) {
    if (mayMatchAscii(i, lowered)) return true;
  }
  return false;
}

const Regex& prefacePattern() {
  static const Regex r(
      R"re((?i)^(sure|certainly|of course|here is|here's|here are)[^\n]*:\s*\n+)re");
  return r;
}

const Regex& placeholderPattern() {
  static const Regex r(R"re(\[[A-Z][A-Za-z ]{2,20}\])re");
  return r;
}

std::string valid(std::string_view text) {
  return UnicodeText::isValidUtf8(text) ? std::string(text) : UnicodeText::repaired(text);
}

std::string_view trimmed(std::string_view text) {
  return UnicodeText::trim(text, UnicodeText::isWhiteOrLineBreak);
}

bool isWhite(std::string_view character) {
  if (character.size() == 1) {
    const char c = character[0];
    return c == ' ' || (c >= '\t' && c <= '\r');
  }
  return UnicodeText::allOf(character, UnicodeText::isWhiteOrLineBreak);
}
bool isBreak(std::string_view character) {
  if (character.size() == 1) return character[0] >= '\n' && character[0] <= '\r';
  return UnicodeText::allOf(character, UnicodeText::isLineBreak);
}

// Whether a search, as far as it got, found something.
struct Found {
  bool match = false;
  bool stopped = false;
};

Found anyMatch(const Regex& regex, const icu::UnicodeString& text) {
  const auto s = regex.find(text);
  return {s.match.has_value(), s.stopped};
}

// Cuts one paragraph longer than the limit into pieces; see chunks().
void cutInto(std::vector<std::string>& out, std::string_view t, std::size_t start,
             std::size_t end, std::size_t limit, Graphemes& g) {
  const std::size_t lowest = std::max<std::size_t>(1, limit - limit / 2);
  std::vector<std::size_t> bounds;
  bounds.reserve(std::min(limit, end - start) + 2);
  std::size_t pos = start;
  while (pos < end) {
    bounds.assign(1, pos);
    for (std::size_t q = pos; bounds.size() <= limit + 1 && q < end;) {
      q = std::min(g.after(q), end);
      bounds.push_back(q);
    }
    if (bounds.size() - 1 <= limit) {
      out.emplace_back(t.substr(pos, end - pos));
      return;
    }
    auto character = [&](std::size_t i) { return t.substr(bounds[i], bounds[i + 1] - bounds[i]); };
    std::size_t blank = 0;
    std::size_t lineBreak = 0;
    for (std::size_t c = limit; c >= lowest && lineBreak == 0; --c) {
      const auto ch = character(c);
      if (blank == 0 && isWhite(ch)) blank = c;
      if (isBreak(ch)) lineBreak = c;
    }
    const bool atWhite = lineBreak != 0 || blank != 0;
    const std::size_t cut = lineBreak ? lineBreak : blank ? blank : limit;
    std::size_t pieceEnd = cut;
    if (atWhite) {
      while (pieceEnd > 0 && isWhite(character(pieceEnd - 1))) --pieceEnd;
    }
    if (pieceEnd > 0) out.emplace_back(t.substr(pos, bounds[pieceEnd] - pos));
    pos = bounds[cut];
    if (atWhite) {
      while (pos < end) {
        const std::size_t next = std::min(g.after(pos), end);
        if (!isWhite(t.substr(pos, next - pos))) break;
        pos = next;
      }
    }
  }
}

}  // namespace

StrippedText stripInstructionLikeSentences(std::string_view text) {
  StrippedText result;
  const std::string v = valid(text);
  if (isAscii(v) && !mayMatchAnyAscii(asciiLowered(v))) {
    result.text = v;
    return result;
  }
  icu::UnicodeString work = utf16(v);
  icu::UnicodeString fold = folded(work);
  const auto& regexes = injectionRegexes();
  for (std::size_t i = 0; i < regexes.size(); ++i) {
    if (!mayMatch(i, fold)) continue;
    const Regex& regex = regexes[i];
    icu::UnicodeString kept;
    int found = 0;
    bool stopped = false;
    {
      Regex::Scanner scanner(regex, work);
      std::int32_t copied = 0;
      std::int32_t from = 0;
      while (from <= work.length()) {
        const auto s = scanner.find(from);
        if (s.stopped) {
          stopped = true;
          break;
        }
        if (!s.match) break;
        kept.append(work, copied, s.match->start - copied);
        copied = s.match->end;
        ++found;
        from = s.match->end > s.match->start ? s.match->end : s.match->end + 1;
      }
      if (!stopped && found > 0) kept.append(work, copied, work.length() - copied);
    }
    // A pattern that gave up takes nothing out: half a job would look
    // like a clean text.
    if (stopped) {
      result.stopped = true;
      continue;
    }
    if (found > 0) {
      work = std::move(kept);
      fold = folded(work);
      result.removed += found;
    }
  }
  result.text = utf8(work, 0, work.length());
  return result;
}

bool looksInjected(std::string_view text) {
  // Before the first removal every pattern reads the text as given, so a
  // text is injected when any pattern finds something in it.
  const std::string v = valid(text);
  if (isAscii(v) && !mayMatchAnyAscii(asciiLowered(v))) return false;
  const icu::UnicodeString wide = utf16(v);
  const icu::UnicodeString fold = folded(wide);
  const auto& regexes = injectionRegexes();
  for (std::size_t i = 0; i < regexes.size(); ++i) {
    if (!mayMatch(i, fold)) continue;
    const Found f = anyMatch(regexes[i], wide);
    if (f.match || f.stopped) return true;
  }
  return false;
}

std::vector<std::string> chunks(std::string_view text, std::size_t maxChars) {
  const std::string owned = valid(text);
  const std::string_view t = owned;
  const std::size_t limit = std::max<std::size_t>(maxChars, 1);
  Graphemes g(t);
  // Past the limit the exact count does not matter: such a paragraph is
  // packed with nothing and cut.
  auto count = [&](std::size_t start, std::size_t end) {
    std::size_t n = 0;
    for (std::size_t pos = start; pos < end && n <= limit; pos = std::min(g.after(pos), end)) ++n;
    return n;
  };

  std::vector<std::string> out;
  auto emit = [&](std::size_t start, std::size_t end, std::size_t characters) {
    if (characters <= limit) {
      out.emplace_back(t.substr(start, end - start));
    } else {
      cutInto(out, t, start, end, limit, g);
    }
  };

  // The current chunk is a stretch of the text: its paragraphs with the
  // blank lines between them, which count as the two characters they are.
  std::size_t curStart = 0, curEnd = 0, curChars = 0;
  std::size_t from = 0;
  while (true) {
    std::size_t split = t.find("\n\n", from);
    const std::size_t end = split == std::string_view::npos ? t.size() : split;
    const std::size_t chars = count(from, end);
    if (curEnd > curStart && curChars + 2 + chars > limit) {
      emit(curStart, curEnd, curChars);
      curStart = from;
      curEnd = end;
      curChars = chars;
    } else if (curEnd > curStart) {
      curEnd = end;
      curChars += 2 + chars;
    } else {
      curStart = from;
      curEnd = end;
      curChars = chars;
    }
    if (split == std::string_view::npos) break;
    from = split + 2;
  }
  if (curEnd > curStart) emit(curStart, curEnd, curChars);
  return out;
}

std::vector<std::string> protectedTokens(std::string_view text, bool includeNumbers) {
  const std::string owned = valid(text);
  const std::string_view t = owned;
  std::vector<std::string> tokens;
  for (const auto& link : LinkFinder::find(t)) {
    tokens.emplace_back(t.substr(link.start, link.end - link.start));
  }
  if (!includeNumbers) return tokens;
  // The number pattern, "\d[\d.,]*\d|\d", read by hand: a digit, then
  // digits, full stops and commas up to the last digit of the run.
  auto isDigit = [](char32_t cp) {
    return cp < 0x80 ? (cp >= '0' && cp <= '9') : u_isdigit(static_cast<UChar32>(cp)) != 0;
  };
  for (std::size_t pos = 0; pos < t.size();) {
    std::size_t next = pos;
    if (!isDigit(UnicodeText::decode(t, next))) {
      pos = next;
      continue;
    }
    std::string token = "#";
    std::string pending;  // digits seen since the last separator
    std::size_t q = pos;
    while (q < t.size()) {
      std::size_t r = q;
      const char32_t cp = UnicodeText::decode(t, r);
      if (isDigit(cp)) {
        UnicodeText::appendUtf8(token, cp);
      } else if (cp != '.' && cp != ',') {
        break;
      } else {
        // A separator belongs to the number only if a digit follows it
        // somewhere in the run.
        std::size_t s = r;
        bool digitFollows = false;
        while (s < t.size()) {
          std::size_t u = s;
          const char32_t c2 = UnicodeText::decode(t, u);
          if (isDigit(c2)) {
            digitFollows = true;
            break;
          }
          if (c2 != '.' && c2 != ',') break;
          s = u;
        }
        if (!digitFollows) break;
        r = s;
      }
      q = r;
    }
    tokens.push_back(std::move(token));
    pos = q;
  }
  return tokens;
}

std::string cleanOutput(std::string_view reply, std::string_view input) {
  const std::string owned = valid(reply);
  std::string text(trimmed(owned));
  {
    const icu::UnicodeString wide = utf16(text);
    const auto s = prefacePattern().find(wide);
    if (s.match) {
      text = utf8(wide, 0, s.match->start) + utf8(wide, s.match->end, wide.length());
    }
  }
  if (input.find(kFence) == std::string_view::npos && text.starts_with(kFence) &&
      text.ends_with(kFence)) {
    const auto lines = UnicodeText::lines(text);
    std::vector<std::string_view> inner;
    if (lines.size() > 2) inner.assign(lines.begin() + 1, lines.end() - 1);
    text = UnicodeText::join(inner, "\n");
  }
  return std::string(trimmed(text));
}

std::vector<Failure> validate(AIAction action, RewriteStyle style, std::string_view input,
                              std::string_view output) {
  const std::string in = valid(input);
  const std::string out = valid(output);
  if (trimmed(out).empty()) return {Failure::empty()};
  if (action == AIAction::custom) return {};

  std::vector<Failure> failures;
  const bool shorter = action == AIAction::rewrite && style == RewriteStyle::shorter;
  if (action != AIAction::summarise) {
    std::set<std::string> numbers;
    for (auto& token : protectedTokens(out, true)) {
      if (token.starts_with('#')) numbers.insert(std::move(token));
    }
    for (const auto& token : protectedTokens(in, !shorter)) {
      const bool kept = token.starts_with('#') ? numbers.contains(token)
                                               : out.find(token) != std::string::npos;
      if (!kept) {
        failures.push_back(Failure::droppedToken(token));
        break;
      }
    }
  }

  if (placeholderPattern().ok() && placeholderPattern().contains(utf16(out)) &&
      !placeholderPattern().contains(utf16(in))) {
    failures.push_back(Failure::placeholder());
  }

  const double ratio = static_cast<double>(UnicodeText::characterCount(out)) /
                       static_cast<double>(std::max<std::size_t>(UnicodeText::characterCount(in), 1));
  auto wordier = [&](std::size_t atLeast) {
    const std::size_t inWords = UnicodeText::wordCount(in);
    return inWords >= atLeast &&
           static_cast<double>(UnicodeText::wordCount(out)) > 0.8 * static_cast<double>(inWords);
  };
  switch (action) {
    case AIAction::summarise:
      if (wordier(30)) failures.push_back(Failure::notShorter());
      break;
    case AIAction::translate:
      if (ratio < 0.25) failures.push_back(Failure::truncated());
      break;
    case AIAction::fix:
      if (ratio < 0.75 || ratio > 1.25) failures.push_back(Failure::truncated());
      break;
    case AIAction::rewrite:
      if (shorter) {
        if (wordier(20)) failures.push_back(Failure::notShorter());
      } else if (ratio < 0.4) {
        failures.push_back(Failure::truncated());
      }
      break;
    case AIAction::custom:
      break;
  }
  return failures;
}

std::string restoreDelimiters(std::string_view reply, std::string_view original) {
  return DelimiterTags::restored(valid(reply), valid(original));
}

}  // namespace vd::AIGuards
