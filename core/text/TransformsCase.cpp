#include <algorithm>

#include <unicode/bytestream.h>
#include <unicode/casemap.h>
#include <unicode/normalizer2.h>
#include <unicode/uchar.h>

#include "core/text/Graphemes.h"
#include "core/text/TransformFunctions.h"
#include "core/text/Transforms.h"
#include "core/text/UnicodeText.h"

namespace vd {
namespace {

using namespace UnicodeText;

bool isLetter(char32_t cp) {
  if (cp < 0x80) return (cp | 0x20) >= 'a' && (cp | 0x20) <= 'z';
  return u_isUAlphabetic(static_cast<UChar32>(cp));
}

bool isNumber(char32_t cp) {
  if (cp < 0x80) return cp >= '0' && cp <= '9';
  return u_getIntPropertyValue(static_cast<UChar32>(cp), UCHAR_NUMERIC_TYPE) != U_NT_NONE;
}

bool isSingleCodePoint(std::string_view ch) {
  std::size_t pos = 0;
  decode(ch, pos);
  return pos == ch.size();
}

bool anyCodePoint(std::string_view ch, UProperty property) {
  for (std::size_t pos = 0; pos < ch.size();) {
    if (u_hasBinaryProperty(static_cast<UChar32>(decode(ch, pos)), property)) return true;
  }
  return false;
}

// For a character of several code points, "upper case" means casing maps
// it to itself one way and not the other. Root case mapping works code point
// by code point, so the per-code-point "changes when" properties answer
// that without mapping anything.
bool isUpperCase(std::string_view ch, char32_t first) {
  if (first < 0x80 && ch.size() == 1) return first >= 'A' && first <= 'Z';
  if (isSingleCodePoint(ch)) return u_isUUppercase(static_cast<UChar32>(first));
  return !anyCodePoint(ch, UCHAR_CHANGES_WHEN_UPPERCASED) && anyCodePoint(ch, UCHAR_CHANGES_WHEN_LOWERCASED);
}

bool isLowerCase(std::string_view ch, char32_t first) {
  if (first < 0x80 && ch.size() == 1) return first >= 'a' && first <= 'z';
  if (isSingleCodePoint(ch)) return u_isULowercase(static_cast<UChar32>(first));
  return !anyCodePoint(ch, UCHAR_CHANGES_WHEN_LOWERCASED) && anyCodePoint(ch, UCHAR_CHANGES_WHEN_UPPERCASED);
}

// Raises the first code point of each blank-separated word of an already
// lower-cased text to title case and drops the blanks. Words here start with
// a letter or number, which is where title casing would start anyway; the
// library is asked only for the rare letters whose full title mapping is not
// a single code point (ß gives Ss).
std::string raisedAndJoined(std::string_view lowered) {
  std::string out;
  out.reserve(lowered.size());
  bool wordStart = true;
  for (std::size_t pos = 0; pos < lowered.size();) {
    const std::size_t start = pos;
    const char32_t cp = decode(lowered, pos);
    if (cp == ' ') {
      wordStart = true;
      continue;
    }
    if (!wordStart) {
      out.append(lowered, start, pos - start);
      continue;
    }
    wordStart = false;
    if (cp < 0x80) {
      out.push_back(cp >= 'a' && cp <= 'z' ? static_cast<char>(cp - 32) : static_cast<char>(cp));
      continue;
    }
    const auto title = static_cast<char32_t>(u_totitle(static_cast<UChar32>(cp)));
    if (title == cp && u_hasBinaryProperty(static_cast<UChar32>(cp), UCHAR_CHANGES_WHEN_TITLECASED)) {
      out += capitalised(lowered.substr(start, pos - start));
    } else {
      appendUtf8(out, title);
    }
  }
  return out;
}

// The words as pieces of the text: a word is a run of letters and numbers,
// so it never needs copying character by character.
std::vector<std::string_view> wordSpans(std::string_view text) {
  std::vector<std::string_view> out;
  std::size_t start = std::string_view::npos;
  auto flush = [&](std::size_t end) {
    if (start != std::string_view::npos && end > start) out.push_back(text.substr(start, end - start));
    start = std::string_view::npos;
  };
  Graphemes g(text);
  bool previousLowerOrNumber = false;
  for (std::size_t pos = 0; pos < text.size();) {
    const std::size_t next = g.after(pos);
    bool letter, number, upperCase, lowerCase;
    if (next == pos + 1 && static_cast<unsigned char>(text[pos]) < 0x80) {
      const char c = text[pos];
      number = c >= '0' && c <= '9';
      upperCase = c >= 'A' && c <= 'Z';
      lowerCase = c >= 'a' && c <= 'z';
      letter = upperCase || lowerCase;
    } else {
      const std::string_view ch = text.substr(pos, next - pos);
      std::size_t p = pos;
      const auto first = static_cast<UChar32>(decode(text, p));
      letter = isLetter(first);
      number = isNumber(first);
      if (p == next) {
        upperCase = u_isUUppercase(first);
        lowerCase = !upperCase && u_isULowercase(first);
      } else {
        upperCase = isUpperCase(ch, first);
        lowerCase = !upperCase && isLowerCase(ch, first);
      }
    }
    if (upperCase && previousLowerOrNumber) flush(pos);
    if (letter || number) {
      if (start == std::string_view::npos) start = pos;
    } else {
      flush(pos);
    }
    previousLowerOrNumber = number || lowerCase;
    pos = next;
  }
  flush(text.size());
  return out;
}

std::string joinedWords(std::string_view text) { return join(wordSpans(text), " "); }

std::optional<std::string> separated(std::string_view text, char separator, bool toUpper) {
  const std::string joined = joinedWords(text);
  if (joined.empty()) return std::nullopt;
  // Cased together with a blank between words: a blank is neither cased nor
  // case-ignorable, so each word keeps its own final-sigma context.
  std::string out = toUpper ? upper(joined) : lower(joined);
  std::replace(out.begin(), out.end(), ' ', separator);
  return out;
}


}  // namespace

std::vector<std::string> Transforms::words(std::string_view text) {
  std::vector<std::string> out;
  if (!isValidUtf8(text)) return out;
  for (std::string_view w : wordSpans(text)) out.emplace_back(w);
  return out;
}

namespace TransformFunctions {

Result upper(std::string_view text) { return UnicodeText::upper(text); }
Result lower(std::string_view text) { return UnicodeText::lower(text); }
Result title(std::string_view text) { return capitalised(text); }

Result sentence(std::string_view text) {
  if (text.empty()) return std::string();
  Graphemes g(text);
  const std::size_t firstEnd = g.after(0);
  const std::string_view first = text.substr(0, firstEnd);
  // Lower-cased as a whole, so that a sigma right after the first letter
  // still sees that letter and ends a word as ς.
  const std::string lowered = UnicodeText::lower(text);
  const std::string loweredFirst = UnicodeText::lower(first);
  if (lowered.compare(0, loweredFirst.size(), loweredFirst) == 0)
    return UnicodeText::upper(first) + lowered.substr(loweredFirst.size());
  return UnicodeText::upper(first) + UnicodeText::lower(text.substr(firstEnd));
}

Result camel(std::string_view text) {
  const std::vector<std::string_view> w = wordSpans(text);
  if (w.empty()) return std::nullopt;
  std::string out = UnicodeText::lower(w.front());
  if (w.size() > 1) {
    const std::vector<std::string_view> rest(w.begin() + 1, w.end());
    out += raisedAndJoined(UnicodeText::lower(join(rest, " ")));
  }
  return out;
}

Result pascal(std::string_view text) {
  const std::string joined = joinedWords(text);
  if (joined.empty()) return std::nullopt;
  return raisedAndJoined(UnicodeText::lower(joined));
}

Result snake(std::string_view text) { return separated(text, '_', false); }
Result kebab(std::string_view text) { return separated(text, '-', false); }
Result constant(std::string_view text) { return separated(text, '_', true); }
Result dot(std::string_view text) { return separated(text, '.', false); }

Result slug(std::string_view text) {
  UErrorCode status = U_ZERO_ERROR;
  const icu::Normalizer2* nfd = icu::Normalizer2::getNFDInstance(status);
  if (U_FAILURE(status)) return std::nullopt;
  std::string decomposed;
  icu::StringByteSink<std::string> sink(&decomposed);
  nfd->normalizeUTF8(0, icu::StringPiece(text.data(), static_cast<int32_t>(text.size())), sink,
                     nullptr, status);
  if (U_FAILURE(status)) return std::nullopt;
  // Accents go with their nonspacing marks; case folding then handles ß and
  // the like, and composition puts Hangul and other scripts back together.
  std::string bare;
  bare.reserve(decomposed.size());
  for (std::size_t pos = 0; pos < decomposed.size();) {
    const std::size_t start = pos;
    const char32_t cp = decode(decomposed, pos);
    if (cp >= 0x80 && u_charType(static_cast<UChar32>(cp)) == U_NON_SPACING_MARK) continue;
    bare.append(decomposed, start, pos - start);
  }
  std::string folded;
  icu::StringByteSink<std::string> foldSink(&folded);
  icu::CaseMap::utf8Fold(0, icu::StringPiece(bare.data(), static_cast<int32_t>(bare.size())),
                         foldSink, nullptr, status);
  if (U_FAILURE(status)) return std::nullopt;
  const std::string lowered = nfc(UnicodeText::lower(folded));

  std::string out;
  std::string piece;
  auto flush = [&] {
    if (piece.empty()) return;
    if (!out.empty()) out.push_back('-');
    out += piece;
    piece.clear();
  };
  Graphemes g(lowered);
  for (std::size_t pos = 0; pos < lowered.size();) {
    const std::size_t next = g.after(pos);
    const std::string_view ch = std::string_view(lowered).substr(pos, next - pos);
    const char32_t first = firstCodePoint(ch);
    if (isLetter(first) || isNumber(first)) {
      piece.append(ch);
    } else {
      flush();
    }
    pos = next;
  }
  flush();
  if (out.empty()) return std::nullopt;
  return out;
}

}  // namespace TransformFunctions
}  // namespace vd
