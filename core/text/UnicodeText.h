#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

// Small Unicode helpers shared by the text tools. A "character" here is a
// user-perceived character (extended grapheme cluster); unless a function
// says otherwise, its text argument must be valid UTF-8.
namespace vd::UnicodeText {

bool isValidUtf8(std::string_view text);
// Ill-formed sequences replaced by U+FFFD, for tools that cannot refuse.
std::string repaired(std::string_view text);

char32_t decodeMultiByte(std::string_view text, std::size_t& pos);
// The code point starting at byte `pos`; `pos` advances past it.
inline char32_t decode(std::string_view text, std::size_t& pos) {
  const auto c = static_cast<unsigned char>(text[pos]);
  if (c < 0x80) {
    ++pos;
    return c;
  }
  return decodeMultiByte(text, pos);
}
char32_t firstCodePoint(std::string_view character);
void appendUtf8(std::string& out, char32_t cp);

// Spaces and tabs: the space separators (Zs) and the horizontal tab.
bool isSpaceOrTab(char32_t cp);
// LF, VT, FF, CR, NEL, LINE SEPARATOR, PARAGRAPH SEPARATOR.
bool isLineBreak(char32_t cp);
bool isWhiteOrLineBreak(char32_t cp);

using CodePointTest = bool (*)(char32_t);
// A character belongs to a set of code points when all of its code points
// do: CR LF is a line break, a space carrying a combining mark is no space.
bool allOf(std::string_view character, CodePointTest test);

std::size_t characterCount(std::string_view text);
// Runs of characters between white space and line breaks.
std::size_t wordCount(std::string_view text);
// Drops the characters belonging to `test` from both ends.
std::string_view trim(std::string_view text, CodePointTest test);

// The text cut at every LF byte, empty pieces kept (a CR stays at the end of
// its line); the empty text is one empty line.
std::vector<std::string_view> lines(std::string_view text);
std::string join(const std::vector<std::string_view>& pieces, std::string_view separator);
std::string join(const std::vector<std::string>& pieces, std::string_view separator);

// Unicode default full case mappings, independent of locale.
std::string upper(std::string_view text);
std::string lower(std::string_view text);
// Each white-space-separated word: first character title-cased, the rest
// lower-cased.
std::string capitalised(std::string_view text);
// Canonical composition (NFC), the form in which equal texts are equal.
std::string nfc(std::string_view text);

}  // namespace vd::UnicodeText
