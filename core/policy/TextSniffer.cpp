#include "core/policy/TextSniffer.h"

#include <array>

#include <nlohmann/json.hpp>

#include "core/policy/UrlParts.h"
#include "core/text/Graphemes.h"
#include "core/text/Regex.h"
#include "core/text/UnicodeText.h"

namespace vd::TextSniffer {
namespace {

std::optional<std::string_view> trimmedValid(std::string_view text) {
  if (!UnicodeText::isValidUtf8(text)) return std::nullopt;
  return UnicodeText::trim(text, UnicodeText::isWhiteOrLineBreak);
}

bool isBoundary(Graphemes& g, std::string_view text, std::size_t pos) {
  if (pos == 0 || pos >= text.size()) return true;
  return g.after(g.before(pos)) == pos;
}

// Whether `text` holds `needle` as whole characters: a brace that carries a
// combining mark is not a brace.
bool containsCharacters(std::string_view text, Graphemes& g, std::string_view needle) {
  for (std::size_t at = text.find(needle); at != std::string_view::npos;
       at = text.find(needle, at + 1)) {
    if (isBoundary(g, text, at) && isBoundary(g, text, at + needle.size())) return true;
  }
  return false;
}

constexpr std::array<std::string_view, 15> kCodeMarkers = {
    "{", "}", ";", "func ", "def ", "let ", "const ", "import ", "return ",
    "=>", "->", "</", "#include", "var ", "class "};

}  // namespace

bool isURL(std::string_view text) {
  const auto t = trimmedValid(text);
  if (!t || t->find(' ') != std::string_view::npos || t->find('\n') != std::string_view::npos) {
    return false;
  }
  const auto url = UrlParts::parse(*t);
  if (!url || !url->scheme) return false;
  const std::string scheme = UnicodeText::lower(*url->scheme);
  if (scheme == "mailto") return true;
  if (scheme != "http" && scheme != "https" && scheme != "ftp") return false;
  return url->authority.has_value() && !url->host.empty();
}

bool isJSON(std::string_view text) {
  const auto t = trimmedValid(text);
  if (!t || t->size() < 2) return false;
  const char first = t->front();
  const char last = t->back();
  if (!((first == '{' && last == '}') || (first == '[' && last == ']'))) return false;
  // Validation only: no document is built, so deep nesting costs no stack.
  return nlohmann::json::accept(t->begin(), t->end());
}

std::optional<std::string> colorHex(std::string_view text) {
  static const Regex pattern("^#([0-9a-fA-F]{3}|[0-9a-fA-F]{6}|[0-9a-fA-F]{8})$");
  const auto t = trimmedValid(text);
  if (!t || t->size() > 9) return std::nullopt;
  if (!pattern.matchesWhole(utf16(*t))) return std::nullopt;
  return UnicodeText::upper(*t);
}

bool looksLikeCode(std::string_view text) {
  if (!UnicodeText::isValidUtf8(text)) return false;
  // A line feed that ends a CR LF is part of that one character and does
  // not end a line.
  std::size_t lines = 1;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\n' && (i == 0 || text[i - 1] != '\r')) ++lines;
  }
  if (lines < 2) return false;
  Graphemes g(text);
  int hits = 0;
  for (const auto marker : kCodeMarkers) {
    if (containsCharacters(text, g, marker) && ++hits >= 2) return true;
  }
  return hits == 1 && lines >= 3 && containsCharacters(text, g, "  ");
}

}  // namespace vd::TextSniffer
