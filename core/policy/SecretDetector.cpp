#include "core/policy/SecretDetector.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <optional>

#include <unicode/uchar.h>

#include "core/policy/SecretPatterns.h"
#include "core/text/Graphemes.h"
#include "core/text/UnicodeText.h"
#include "core/text/Utf8Text.h"

namespace vd {

namespace SecretPatterns {

// Every unbounded run below is either possessive or followed by something
// its character class cannot hold, so no pattern backtracks more than once
// over a run; the matcher's step limit stays as a backstop.
const std::vector<Row>& table() {
  static const std::vector<Row> rows = [] {
    struct Source {
      const char* label;
      const char* pattern;
      bool needsDigit;
      std::vector<std::string> literals;
      bool startsWithLiteral = true;
      bool anyCase = false;
    };
    const Source sources[] = {
        {"Private key", "-----BEGIN [A-Z ]*PRIVATE KEY-----", false, {"PRIVATE KEY-----"}, false},
        {"AWS access key", "\\b(?:AKIA|ASIA)[A-Z0-9]{16}\\b", false, {"AKIA", "ASIA"}},
        {"GitHub token", "\\bgh[pousr]_[A-Za-z0-9]{30,}+\\b", false, {"gh"}},
        {"GitHub token", "\\bgithub_pat_[A-Za-z0-9_]{40,}+\\b", false, {"github_pat_"}},
        // A hyphen may end the run, so the run gives back to find \b.
        {"Slack token", "\\bxox[baprs]-[A-Za-z0-9-]{10,}\\b", false, {"xox"}},
        {"Anthropic key", "\\bsk-ant-[A-Za-z0-9_-]{20,}+", false, {"sk-ant-"}},
        {"API key", "\\bsk-[A-Za-z0-9_-]{20,}\\b", true, {"sk-"}},
        {"Stripe key", "\\b[sr]k_(?:live|test)_[A-Za-z0-9]{16,}+\\b", false,
         {"k_live_", "k_test_"}, false},
        {"Stripe webhook secret", "\\bwhsec_[A-Za-z0-9+/=_-]{16,}+", false, {"whsec_"}},
        {"Resend key", "\\bre_[A-Za-z0-9_]{24,}+\\b", true, {"re_"}},
        {"Google API key", "\\bAIza[A-Za-z0-9_-]{35}\\b", false, {"AIza"}},
        {"JSON web token",
         "\\beyJ[A-Za-z0-9_-]{8,}+\\.eyJ[A-Za-z0-9_-]{8,}+\\.[A-Za-z0-9_-]{8,}\\b", false,
         {".eyJ"}, false},
        // No character outside ASCII folds to one of these letters, so an
        // ASCII comparison finds every text that "(?i)" could match.
        {"Bearer token", "(?i)\\bbearer\\s++[A-Za-z0-9._~+/-]{24,}+=*+", false, {"bearer"},
         true, true},
    };
    std::vector<Row> out;
    for (const auto& s : sources) {
      Regex r(s.pattern);
      if (r.ok()) {
        out.push_back(
            Row{s.label, std::move(r), s.needsDigit, s.literals, s.anyCase, s.startsWithLiteral});
      }
    }
    return out;
  }();
  return rows;
}

const Regex& strongWords() {
  static const Regex r(
      "(?i)verif|one[- ]?time|\\botp\\b|passcode|pass code|2fa|two[- ]factor|authenticat|"
      "security code|login code|log-in code|sign-in code|confirmation code|confirm your|"
      "bestätigung|einmal|verific|confirmaci|código de|codigo de|vérification|code de ");
  return r;
}

const Regex& plainCode() {
  // Possessive blanks: what follows them cannot start with a blank, or (the
  // second) would only have to cover more.
  static const Regex r(
      "(?i)\\b(code|pin|kode|code|código)\\s*+(is|:|=|es|lautet|est)\\s*+\\W{0,2}\\d");
  return r;
}

const Regex& digitGroup() {
  static const Regex r(
      "(?<![\\w.,/:#$€£-])(\\d{3} \\d{3}|\\d{3}-\\d{3}|\\d{4,8})(?![\\w]|[.,]\\d)");
  return r;
}

const Regex& uuid() {
  static const Regex r(
      "^[0-9A-Fa-f]{8}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{12}$");
  return r;
}

namespace {
bool isAsciiNumeral(char c) { return c >= '0' && c <= '9'; }
bool isAsciiUpperLetter(char c) { return c >= 'A' && c <= 'Z'; }
bool isAsciiLowerLetter(char c) { return c >= 'a' && c <= 'z'; }
bool holdsAsciiDigit(const icu::UnicodeString& text, const Regex::Match& m) {
  for (std::int32_t i = m.start; i < m.end; ++i) {
    const char16_t c = text.charAt(i);
    if (c >= u'0' && c <= u'9') return true;
  }
  return false;
}

}  // namespace

// The UTF-16 text with ASCII letters lower-cased and nothing else changed,
// so that offsets stay the same.
icu::UnicodeString asciiLowered(const icu::UnicodeString& text) {
  icu::UnicodeString out(text);
  const std::int32_t n = text.length();
  // While the buffer is open the string reports length 0.
  char16_t* p = out.getBuffer(n);
  for (std::int32_t i = 0; i < n; ++i) {
    if (p[i] >= u'A' && p[i] <= u'Z') p[i] = static_cast<char16_t>(p[i] - u'A' + u'a');
  }
  out.releaseBuffer(n);
  return out;
}

// Yields, in ascending order, the places where any of a row's literals
// occurs. Each literal remembers its next occurrence, so a text is scanned
// once per literal however many there are.
class LiteralPlaces {
 public:
  LiteralPlaces(const Row& row, const icu::UnicodeString& text)
      : text_(row.anyCase ? asciiLowered(text) : text) {
    for (const auto& l : row.literals) {
      literals_.push_back(icu::UnicodeString::fromUTF8(l));
      next_.push_back(-2);
    }
  }
  // The first place at or after `from`, or -1.
  std::int32_t next(std::int32_t from) {
    std::int32_t best = -1;
    for (std::size_t i = 0; i < literals_.size(); ++i) {
      if (next_[i] != -1 && next_[i] < from) next_[i] = text_.indexOf(literals_[i], from);
      if (next_[i] >= 0 && (best < 0 || next_[i] < best)) best = next_[i];
    }
    return best;
  }

 private:
  icu::UnicodeString text_;
  std::vector<icu::UnicodeString> literals_;
  std::vector<std::int32_t> next_;
};

// A later start inside a digit-free match can only find a shorter piece of
// the same run, so the search goes on after it.
bool rowMatches(const Row& row, const icu::UnicodeString& text) {
  std::optional<LiteralPlaces> places;
  if (row.startsWithLiteral) places.emplace(row, text);
  Regex::Scanner scanner(row.regex, text);
  std::int32_t from = 0;
  while (true) {
    Regex::Search found;
    if (places) {
      const std::int32_t at = places->next(from);
      if (at < 0) return false;
      found = scanner.matchAt(at);
      if (!found.match) {
        from = at + 1;
        continue;
      }
    } else {
      found = scanner.find(from);
      if (!found.match) return false;
    }
    if (!row.needsDigit || holdsAsciiDigit(text, *found.match)) return true;
    from = std::max(found.match->end, found.match->start + 1);
  }
}

// Whether the text is run-together words with an optional number, as
// "^([A-Z]?[a-z]{2,}){3,}[0-9]*$" says. Worked out directly because that
// pattern splits a lower-case run in exponentially many ways before it
// fails. A capital can only open a word, so the letters fall into chunks
// (one optional capital, then lower-case letters); a chunk with k of them
// can be cut into 1 to k/2 words, so the text qualifies when every chunk
// has at least two and the chunks can give three words in all.
bool isRunTogetherWords(std::string_view t) {
  std::size_t end = t.size();
  while (end > 0 && isAsciiNumeral(t[end - 1])) --end;
  const auto letters = t.substr(0, end);
  if (letters.empty()) return false;
  std::size_t words = 0;
  std::size_t i = 0;
  while (i < letters.size()) {
    if (isAsciiUpperLetter(letters[i])) ++i;
    std::size_t lower = 0;
    while (i < letters.size() && isAsciiLowerLetter(letters[i])) {
      ++lower;
      ++i;
    }
    if (lower < 2) return false;
    if (i < letters.size() && !isAsciiUpperLetter(letters[i])) return false;
    words += lower / 2;
  }
  return words >= 3;
}

}  // namespace SecretPatterns

namespace SecretDetector {
namespace {

namespace P = SecretPatterns;

constexpr std::size_t kOneTimeCodeMax = 12;
constexpr std::size_t kCodeMessageMax = 200;
constexpr std::size_t kScanMax = 20'000;

std::string_view trimmed(std::string_view text) {
  return UnicodeText::trim(text, UnicodeText::isWhiteOrLineBreak);
}

// The number of characters, but no more than limit + 1, so that a huge text
// costs no more than a short one.
std::size_t countUpTo(std::string_view text, std::size_t limit) {
  Graphemes g(text);
  std::size_t n = 0;
  for (std::size_t pos = 0; pos < text.size() && n <= limit; pos = g.after(pos)) ++n;
  return n;
}

bool hasNumericValue(char32_t cp) {
  return u_getNumericValue(static_cast<UChar32>(cp)) != U_NO_NUMERIC_VALUE;
}

std::string replacedGDash(std::string_view t) {
  std::string out;
  out.reserve(t.size());
  for (std::size_t i = 0; i < t.size(); ++i) {
    if (t[i] == 'G' && i + 1 < t.size() && t[i + 1] == '-') {
      out += "G ";
      ++i;
    } else {
      out += t[i];
    }
  }
  return out;
}

char asciiLower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

bool containsAnyCase(std::string_view text, std::string_view lowerNeedle) {
  const auto it = std::search(text.begin(), text.end(), lowerNeedle.begin(), lowerNeedle.end(),
                              [](char a, char b) { return asciiLower(a) == b; });
  return it != text.end();
}

bool mayMatch(const P::Row& row, std::string_view text) {
  for (const auto& literal : row.literals) {
    if (row.anyCase ? containsAnyCase(text, literal) : text.find(literal) != text.npos) {
      return true;
    }
  }
  return row.literals.empty();
}

bool isTokenChar(unsigned char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
         c == '_' || c == '-' || c == '+' || c == '/' || c == '=';
}
bool isAsciiLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
bool isAsciiDigit(char c) { return c >= '0' && c <= '9'; }
bool isLower(char c) { return c >= 'a' && c <= 'z'; }
bool isUpper(char c) { return c >= 'A' && c <= 'Z'; }
bool isHex(char c) {
  return isAsciiDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

bool isWordLike(std::string_view piece) {
  if (piece.size() < 3) return false;
  for (char c : piece) {
    if (!isAsciiLetter(c)) return false;
  }
  const auto rest = piece.substr(1);
  const bool restLower = std::all_of(rest.begin(), rest.end(), isLower);
  const bool allUpper = std::all_of(piece.begin(), piece.end(), isUpper);
  return restLower || allUpper;
}

}  // namespace

bool isOneTimeCode(std::string_view text) {
  const Utf8Text u(text);
  std::string_view s = u.view();
  if (s.starts_with("G-")) s.remove_prefix(2);
  if (s.empty()) return false;
  Graphemes g(s);
  std::size_t digits = 0;
  bool first = true;
  for (std::size_t pos = 0; pos < s.size();) {
    const std::size_t next = g.after(pos);
    const auto c = s.substr(pos, next - pos);
    const bool digit = UnicodeText::allOf(c, hasNumericValue);
    if (first && !digit) return false;
    first = false;
    if (digit) {
      if (++digits > 8) return false;
    } else if (c != " " && c != "-") {
      return false;
    }
    pos = next;
  }
  return digits >= 4;
}

bool isCodeMessage(std::string_view text) {
  const Utf8Text u(text);
  const std::string_view t = u.view();
  int pieces = 0;
  bool inPiece = false;
  for (std::size_t pos = 0; pos < t.size();) {
    if (UnicodeText::isLineBreak(UnicodeText::decode(t, pos))) {
      inPiece = false;
    } else if (!inPiece) {
      inPiece = true;
      if (++pieces > 3) return false;
    }
  }
  const icu::UnicodeString message = utf16(replacedGDash(t));
  if (P::digitGroup().count(message, 1) != 1) return false;
  return P::strongWords().contains(message) || P::plainCode().contains(message);
}

bool looksLikeRandomToken(std::string_view text) {
  // Cheap character tests first: anything outside the token alphabet
  // (blanks, line breaks, . @ : ? #, non-ASCII) ends it, and then a
  // character is a byte.
  const std::size_t n = text.size();
  if (n < 24 || n > 256) return false;
  int letters = 0;
  int digits = 0;
  bool allHex = true;
  for (char c : text) {
    if (!isTokenChar(static_cast<unsigned char>(c))) return false;
    if (isAsciiLetter(c)) ++letters;
    if (isAsciiDigit(c)) ++digits;
    allHex = allHex && isHex(c);
  }
  if (text[0] == '/' || text[0] == '~' || text[0] == '-') return false;
  if (letters < 4 || digits < 2) return false;
  if (allHex) return false;
  if (P::uuid().matchesWhole(utf16(text))) return false;

  std::vector<std::string_view> pieces;
  std::size_t start = 0;
  for (std::size_t i = 0; i <= n; ++i) {
    if (i == n || text[i] == '-' || text[i] == '_' || text[i] == '/') {
      if (i > start) pieces.push_back(text.substr(start, i - start));
      start = i + 1;
    }
  }
  if (pieces.size() >= 2) {
    std::size_t wordChars = 0;
    for (auto p : pieces) {
      if (isWordLike(p)) wordChars += p.size();
    }
    if (static_cast<double>(wordChars) / static_cast<double>(n) >= 0.4) return false;
  } else if (pieces.size() == 1 && P::isRunTogetherWords(text)) {
    return false;
  }

  std::array<int, 128> counts{};
  for (char c : text) ++counts[static_cast<unsigned char>(c)];
  int distinct = 0;
  double entropy = 0;
  for (int c : counts) {
    if (c == 0) continue;
    ++distinct;
    const double p = static_cast<double>(c) / static_cast<double>(n);
    entropy -= p * std::log2(p);
  }
  return entropy >= 3.9 && distinct > 13;
}

Verdict verdict(std::string_view text) {
  const Utf8Text u(text);
  const std::string_view t = trimmed(u.view());
  if (t.empty()) return Verdict::normal();
  // A character is at least one byte, so only long texts need counting to
  // the cut-off.
  const std::size_t length = countUpTo(t, kCodeMessageMax);
  if ((length <= kOneTimeCodeMax && isOneTimeCode(t)) ||
      (length <= kCodeMessageMax && isCodeMessage(t))) {
    return Verdict::oneTimeCode();
  }
  if (t.size() > kScanMax && countUpTo(t, kScanMax) > kScanMax) return Verdict::normal();
  std::optional<icu::UnicodeString> wide;
  for (const auto& row : P::table()) {
    if (!mayMatch(row, t)) continue;
    if (!wide) wide = utf16(t);
    if (P::rowMatches(row, *wide)) return Verdict::secret(row.label);
  }
  if (looksLikeRandomToken(t)) return Verdict::secret(std::string(genericLabel));
  return Verdict::normal();
}

std::string codeValue(std::string_view text) {
  const Utf8Text u(text);
  const std::string_view t = trimmed(u.view());
  if (countUpTo(t, kOneTimeCodeMax) <= kOneTimeCodeMax) return std::string(t);
  const icu::UnicodeString message = utf16(replacedGDash(t));
  const auto found = P::digitGroup().find(message);
  if (!found.match) return std::string(t);
  return utf8(message, found.match->start, found.match->end);
}

bool wipesClipboard(std::string_view label) { return label != genericLabel; }

std::string mask(std::string_view) {
  std::string out;
  for (int i = 0; i < 12; ++i) out += "\u2022";
  return out;
}

}  // namespace SecretDetector
}  // namespace vd
