#include "core/text/UnicodeText.h"

#include <memory>
#include <new>

#include <unicode/bytestream.h>
#include <unicode/casemap.h>
#include <unicode/normalizer2.h>
#include <unicode/uchar.h>
#include <unicode/utf8.h>

#include "core/text/Graphemes.h"

namespace vd::UnicodeText {
namespace {

void check(UErrorCode status) {
  if (U_FAILURE(status)) throw std::bad_alloc();
}

bool isAsciiBlank(unsigned char c) { return c == ' ' || c == '\t' || (c >= 0x0A && c <= 0x0D); }

// ICU title-cases the first letter, number or symbol of a word (leading
// punctuation such as an opening bracket is passed over); ASCII words, by
// far the most common, get the same result without a call per word.
void appendTitleAscii(std::string& out, std::string_view word) {
  auto startsHere = [](char c) {
    return (c >= '0' && c <= '9') || ((c | 0x20) >= 'a' && (c | 0x20) <= 'z') ||
           std::string_view("$+<=>^`|~").find(c) != std::string_view::npos;
  };
  bool raised = false;
  for (char c : word) {
    if (!raised && startsHere(c)) {
      raised = true;
      out.push_back(c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c);
    } else {
      out.push_back(c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c);
    }
  }
}

void appendTitleIcu(std::string& out, std::string_view word) {
  icu::StringByteSink<std::string> sink(&out);
  UErrorCode status = U_ZERO_ERROR;
  icu::CaseMap::utf8ToTitle("", U_TITLECASE_WHOLE_STRING, nullptr,
                            icu::StringPiece(word.data(), static_cast<int32_t>(word.size())), sink,
                            nullptr, status);
  check(status);
}

}  // namespace

bool isValidUtf8(std::string_view text) {
  const auto* s = reinterpret_cast<const uint8_t*>(text.data());
  const int64_t n = static_cast<int64_t>(text.size());
  int64_t i = 0;
  while (i < n) {
    if (s[i] < 0x80) {
      ++i;
      continue;
    }
    // U8_NEXT works on int32 offsets; step through in windows.
    const int32_t len = static_cast<int32_t>(std::min<int64_t>(n - i, 1 << 30));
    int32_t j = 0;
    UChar32 c;
    U8_NEXT(s + i, j, len, c);
    if (c < 0) return false;
    i += j;
  }
  return true;
}

std::string repaired(std::string_view text) {
  if (isValidUtf8(text)) return std::string(text);
  std::string out;
  out.reserve(text.size());
  const auto* s = reinterpret_cast<const uint8_t*>(text.data());
  const int64_t n = static_cast<int64_t>(text.size());
  int64_t i = 0;
  while (i < n) {
    const int32_t len = static_cast<int32_t>(std::min<int64_t>(n - i, 8));
    int32_t j = 0;
    UChar32 c;
    U8_NEXT_OR_FFFD(s + i, j, len, c);
    appendUtf8(out, static_cast<char32_t>(c));
    i += j;
  }
  return out;
}

char32_t decodeMultiByte(std::string_view text, std::size_t& pos) {
  // Well-formed sequences (all the transforms ever see) decoded directly;
  // anything else goes to the checking decoder.
  const auto* s = reinterpret_cast<const unsigned char*>(text.data());
  const std::size_t n = text.size();
  const unsigned char c = s[pos];
  auto cont = [&](std::size_t i) { return i < n && (s[i] & 0xC0) == 0x80; };
  if (c >= 0xC2 && c < 0xE0 && cont(pos + 1)) {
    const char32_t cp = (char32_t(c & 0x1F) << 6) | (s[pos + 1] & 0x3F);
    pos += 2;
    return cp;
  }
  if (c >= 0xE0 && c < 0xF0 && cont(pos + 1) && cont(pos + 2)) {
    const char32_t cp = (char32_t(c & 0x0F) << 12) | (char32_t(s[pos + 1] & 0x3F) << 6) | (s[pos + 2] & 0x3F);
    if (cp >= 0x800 && (cp < 0xD800 || cp > 0xDFFF)) {
      pos += 3;
      return cp;
    }
  }
  if (c >= 0xF0 && c < 0xF5 && cont(pos + 1) && cont(pos + 2) && cont(pos + 3)) {
    const char32_t cp = (char32_t(c & 0x07) << 18) | (char32_t(s[pos + 1] & 0x3F) << 12) |
                        (char32_t(s[pos + 2] & 0x3F) << 6) | (s[pos + 3] & 0x3F);
    if (cp >= 0x10000 && cp <= 0x10FFFF) {
      pos += 4;
      return cp;
    }
  }
  const int32_t len = static_cast<int32_t>(std::min<std::size_t>(n - pos, 8));
  int32_t j = 0;
  UChar32 checked;
  U8_NEXT_OR_FFFD(s + pos, j, len, checked);
  pos += static_cast<std::size_t>(j);
  return static_cast<char32_t>(checked);
}

char32_t firstCodePoint(std::string_view character) {
  if (character.empty()) return 0;
  std::size_t pos = 0;
  return decode(character, pos);
}

void appendUtf8(std::string& out, char32_t cp) {
  if (cp < 0x80) {
    out.push_back(static_cast<char>(cp));
  } else if (cp < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else if (cp < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  }
}

bool isSpaceOrTab(char32_t cp) {
  if (cp == ' ' || cp == '\t') return true;
  if (cp < 0x80) return false;
  return u_charType(static_cast<UChar32>(cp)) == U_SPACE_SEPARATOR;
}

bool isLineBreak(char32_t cp) {
  return (cp >= 0x0A && cp <= 0x0D) || cp == 0x85 || cp == 0x2028 || cp == 0x2029;
}

bool isWhiteOrLineBreak(char32_t cp) { return isLineBreak(cp) || isSpaceOrTab(cp); }

bool allOf(std::string_view character, CodePointTest test) {
  if (character.empty()) return false;
  std::size_t pos = 0;
  while (pos < character.size()) {
    if (!test(decode(character, pos))) return false;
  }
  return true;
}

std::size_t characterCount(std::string_view text) {
  Graphemes g(text);
  std::size_t count = 0;
  for (std::size_t pos = 0; pos < text.size(); pos = g.after(pos)) ++count;
  return count;
}

std::string_view trim(std::string_view text, CodePointTest test) {
  Graphemes g(text);
  std::size_t start = 0;
  while (start < text.size()) {
    const std::size_t next = g.after(start);
    if (!allOf(text.substr(start, next - start), test)) break;
    start = next;
  }
  std::size_t end = text.size();
  while (end > start) {
    const std::size_t prev = g.before(end);
    if (!allOf(text.substr(prev, end - prev), test)) break;
    end = prev;
  }
  return text.substr(start, end - start);
}

std::vector<std::string_view> lines(std::string_view text) {
  std::vector<std::string_view> out;
  std::size_t start = 0;
  while (true) {
    const std::size_t lf = text.find('\n', start);
    if (lf == std::string_view::npos) {
      out.push_back(text.substr(start));
      return out;
    }
    out.push_back(text.substr(start, lf - start));
    start = lf + 1;
  }
}

template <typename Piece>
static std::string joinPieces(const std::vector<Piece>& pieces, std::string_view separator) {
  std::size_t size = 0;
  for (const auto& p : pieces) size += p.size() + separator.size();
  std::string out;
  out.reserve(size);
  for (std::size_t i = 0; i < pieces.size(); ++i) {
    if (i > 0) out.append(separator);
    out.append(pieces[i]);
  }
  return out;
}

std::string join(const std::vector<std::string_view>& pieces, std::string_view separator) {
  return joinPieces(pieces, separator);
}
std::string join(const std::vector<std::string>& pieces, std::string_view separator) {
  return joinPieces(pieces, separator);
}

std::size_t wordCount(std::string_view text) {
  std::size_t words = 0;
  bool inWord = false;
  for (std::size_t pos = 0; pos < text.size();) {
    const bool white = isWhiteOrLineBreak(decode(text, pos));
    if (!white && !inWord) ++words;
    inWord = !white;
  }
  return words;
}

std::string upper(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  icu::StringByteSink<std::string> sink(&out);
  UErrorCode status = U_ZERO_ERROR;
  icu::CaseMap::utf8ToUpper("", 0, icu::StringPiece(text.data(), static_cast<int32_t>(text.size())),
                            sink, nullptr, status);
  check(status);
  return out;
}

std::string lower(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  icu::StringByteSink<std::string> sink(&out);
  UErrorCode status = U_ZERO_ERROR;
  icu::CaseMap::utf8ToLower("", 0, icu::StringPiece(text.data(), static_cast<int32_t>(text.size())),
                            sink, nullptr, status);
  check(status);
  return out;
}

std::string capitalised(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  const std::size_t n = text.size();
  std::size_t pos = 0;
  while (pos < n) {
    std::size_t start = pos;
    while (pos < n) {
      std::size_t p = pos;
      if (!isWhiteOrLineBreak(decode(text, p))) break;
      pos = p;
    }
    out.append(text, start, pos - start);
    start = pos;
    bool ascii = true;
    while (pos < n) {
      const auto c = static_cast<unsigned char>(text[pos]);
      if (c < 0x80) {
        if (isAsciiBlank(c)) break;
        ++pos;
        continue;
      }
      std::size_t p = pos;
      if (isWhiteOrLineBreak(decode(text, p))) break;
      ascii = false;
      pos = p;
    }
    const std::string_view word = text.substr(start, pos - start);
    if (ascii) {
      appendTitleAscii(out, word);
    } else {
      appendTitleIcu(out, word);
    }
  }
  return out;
}

std::string nfc(std::string_view text) {
  UErrorCode status = U_ZERO_ERROR;
  const icu::Normalizer2* n = icu::Normalizer2::getNFCInstance(status);
  check(status);
  const icu::StringPiece piece(text.data(), static_cast<int32_t>(text.size()));
  if (n->isNormalizedUTF8(piece, status) && U_SUCCESS(status)) return std::string(text);
  status = U_ZERO_ERROR;
  std::string out;
  out.reserve(text.size());
  icu::StringByteSink<std::string> sink(&out);
  n->normalizeUTF8(0, piece, sink, nullptr, status);
  check(status);
  return out;
}

}  // namespace vd::UnicodeText
