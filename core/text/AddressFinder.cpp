#include "core/text/AddressFinder.h"

#include <vector>

#include "core/text/Regex.h"

namespace vd::AddressFinder {
namespace {

// Street lines. A name word is letters, digits, ".", "'" or "-"; house
// numbers take a letter ("12b"). The type word ends the name in English
// order and begins it in French, Spanish and Italian; German joins it to
// the name ("Lindenstraße") or writes it apart ("Berliner Allee").
const std::vector<Regex>& streets() {
  static const std::vector<Regex> patterns = [] {
    std::vector<Regex> out;
    // Name words are capitalised, which keeps "5 miles down the road" out.
    out.emplace_back(
        "\\b\\d{1,5}[A-Za-z]?,?[ \\t]+(?:[\\p{Lu}\\d][\\p{L}\\d.'-]*[ \\t]+){1,4}"
        "(?i:street|st|avenue|ave|road|rd|lane|ln|boulevard|blvd|drive|dr|way|court|ct|place|pl)\\b\\.?");
    out.emplace_back(
        "\\b\\p{Lu}[\\p{L}'-]+(?:straße|strasse|str\\.|weg|platz|allee|gasse)[ \\t]+\\d{1,4}[a-z]?\\b");
    out.emplace_back(
        "\\b\\p{Lu}[\\p{L}'-]{2,}[ \\t]+(?:Straße|Strasse|Weg|Platz|Allee|Gasse)[ \\t]+\\d{1,4}[a-z]?\\b");
    out.emplace_back(
        "(?i)\\b\\d{1,4}(?:[ \\t]*(?:bis|ter))?,?[ \\t]+(?:rue|avenue|boulevard|chemin)"
        "(?:[ \\t]+[\\p{L}'-]+){1,5}");
    out.emplace_back(
        "\\b(?:Calle|Avenida|Via|Piazza)(?:[ \\t]+[\\p{L}'.-]+){1,5}?,?[ \\t]+\\d{1,4}[a-z]?\\b");
    return out;
  }();
  return patterns;
}

// What may follow a street line, after a comma, blanks or a line break:
// "Springfield, IL 62704", a UK postcode, 4 or 5 digits before or after the
// town, or a PO box.
const Regex& tail() {
  static const Regex r(
      "(?i)(?:,?[ \\t]*\\n?[ \\t]*)(?:"
      "[\\p{L}][\\p{L}.' -]{1,40},[ \\t]*[A-Z]{2}[ \\t]+\\d{5}(?:-\\d{4})?"
      "|(?:[\\p{L}][\\p{L}.' -]{1,40}[ \\t]+)?[A-Z]{1,2}\\d[A-Z\\d]?[ \\t]?\\d[A-Z]{2}\\b"
      "|(?:[A-Z]{1,2}-)?\\d{4,5}[ \\t]+[\\p{L}][\\p{L}.' -]{1,40}"
      "|[\\p{L}][\\p{L}.' -]{1,40}[ \\t]+\\d{4,5}\\b"
      "|p\\.?[ \\t]?o\\.?[ \\t]+box[ \\t]+\\d+)");
  return r;
}

}  // namespace

std::optional<TextRange> first(std::string_view text) {
  const icu::UnicodeString wide = utf16(text);
  std::optional<Regex::Match> best;
  for (const auto& street : streets()) {
    const auto s = street.find(wide);
    if (s.match && (!best || s.match->start < best->start)) best = s.match;
  }
  if (!best) return std::nullopt;
  std::int32_t end = best->end;
  // Up to two lines of postcode, town or box after the street.
  for (int line = 0; line < 2; ++line) {
    const auto t = tail().matchAt(wide, end);
    if (!t.match || t.match->end <= end) break;
    end = t.match->end;
  }
  // Back to byte offsets.
  const std::string before = utf8(wide, 0, best->start);
  const std::string match = utf8(wide, best->start, end);
  return TextRange{before.size(), before.size() + match.size()};
}

}  // namespace vd::AddressFinder
