#include "core/text/LinkFinder.h"

#include <algorithm>
#include <array>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include <unicode/uchar.h>

#include "core/text/UnicodeText.h"

namespace vd::LinkFinder {
namespace {

// Endings that make a bare name a host on their own. File name extensions
// that are also registered endings (zip, mov, py, md, ai, pro) are left
// out: a file name in prose is far more likely than a bare host there.
const std::set<std::string, std::less<>>& genericEndings() {
  static const std::set<std::string, std::less<>> endings = {
      "com",  "org",    "net",  "edu",  "gov",  "mil",  "info", "biz",  "io",
      "dev",  "app",    "xyz",  "online", "site", "tech", "store", "blog", "cloud",
      "page", "shop",   "news", "live", "club", "email", "link", "website", "space"};
  return endings;
}

// Second-level labels under which a country ending is a registry of its
// own, as in "example.co.uk" or "example.com.au".
const std::set<std::string, std::less<>>& secondLevels() {
  static const std::set<std::string, std::less<>> labels = {
      "co", "com", "org", "net", "ac", "gov", "edu", "gob", "ne", "or", "ltd", "plc", "nic", "mil"};
  return labels;
}

bool isAsciiLetter(char32_t c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
bool isAsciiDigit(char32_t c) { return c >= '0' && c <= '9'; }
bool isAsciiAlnum(char32_t c) { return isAsciiLetter(c) || isAsciiDigit(c); }

// Letters, marks and numbers beyond ASCII, as internationalised hosts and
// paths hold them.
bool isWordLetter(char32_t cp) {
  if (cp < 0x80) return false;
  switch (u_charType(static_cast<UChar32>(cp))) {
    case U_UPPERCASE_LETTER:
    case U_LOWERCASE_LETTER:
    case U_TITLECASE_LETTER:
    case U_MODIFIER_LETTER:
    case U_OTHER_LETTER:
    case U_NON_SPACING_MARK:
    case U_ENCLOSING_MARK:
    case U_COMBINING_SPACING_MARK:
    case U_DECIMAL_DIGIT_NUMBER:
    case U_LETTER_NUMBER:
    case U_OTHER_NUMBER:
      return true;
    default:
      return false;
  }
}

bool isLabelChar(char32_t cp) { return isAsciiAlnum(cp) || cp == '-' || isWordLetter(cp); }
bool isHostChar(char32_t cp) { return isLabelChar(cp) || cp == '.'; }
// What the local part of an e-mail address is made of.
bool isLocalChar(char32_t cp) { return isHostChar(cp) || cp == '_' || cp == '%' || cp == '+'; }

bool isUrlChar(char32_t cp) {
  static const std::array<bool, 128> ascii = [] {
    std::array<bool, 128> t{};
    for (char32_t c = 0; c < 128; ++c) {
      t[c] = isAsciiAlnum(c) ||
             std::string_view("-._~:/?#[]@!$&'()*+,;=%").find(static_cast<char>(c)) != std::string_view::npos;
    }
    return t;
  }();
  return cp < 0x80 ? ascii[cp] : isWordLetter(cp);
}

// A link cannot begin in the middle of a word, a host, an address or a path.
bool blocksStart(char32_t prev) {
  return isLabelChar(prev) || prev == '.' || prev == '_' || prev == '+' || prev == '%' ||
         prev == '@' || prev == '/';
}

bool isSchemeChar(char c) {
  return isAsciiAlnum(static_cast<unsigned char>(c)) || c == '+' || c == '-' || c == '.';
}

std::string asciiLower(std::string_view s) {
  std::string out(s);
  for (char& c : out) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return out;
}

bool allLetters(std::string_view label) {
  std::size_t pos = 0;
  while (pos < label.size()) {
    const char32_t cp = UnicodeText::decode(label, pos);
    if (!isAsciiLetter(cp) && !(isWordLetter(cp) && u_isalpha(static_cast<UChar32>(cp)))) {
      return false;
    }
  }
  return !label.empty();
}

// The labels of a run of host characters, trailing dots left out: how
// many, and the three that decide whether the run is a host.
struct Host {
  bool valid = false;
  std::size_t end = 0;
  std::size_t count = 0;
  std::string_view first, secondLast, last;
};

Host hostIn(std::string_view t, std::size_t start, std::size_t end) {
  Host h;
  while (end > start && t[end - 1] == '.') --end;
  h.end = end;
  const std::string_view run = t.substr(0, end);
  // Most words hold no dot and are no host; they end here, cheaply.
  if (run.find('.', start) == std::string_view::npos) return h;
  std::size_t from = start;
  while (from <= end) {
    std::size_t dot = run.find('.', from);
    if (dot == std::string_view::npos) dot = end;
    const auto label = t.substr(from, dot - from);
    if (label.empty() || label.front() == '-' || label.back() == '-') return h;
    if (h.count == 0) h.first = label;
    h.secondLast = h.last;
    h.last = label;
    ++h.count;
    from = dot + 1;
  }
  h.valid = h.count >= 2;
  return h;
}

class Scanner {
 public:
  explicit Scanner(std::string_view text) : t_(text), n_(text.size()) {}

  std::vector<Match> run() {
    std::vector<Match> out;
    std::size_t pos = 0;
    while (pos < n_) {
      std::size_t next = pos;
      const char32_t cp = UnicodeText::decode(t_, next);
      if (!isUrlChar(cp) || (pos > 0 && blocksStart(before(pos)))) {
        pos = next;
        continue;
      }
      std::size_t skip = next;
      if (auto m = at(pos, skip)) {
        pos = m->end;
        out.push_back(std::move(*m));
        continue;
      }
      pos = std::max(skip, next);
    }
    return out;
  }

 private:
  char32_t before(std::size_t pos) const {
    std::size_t p = pos - 1;
    while (p > 0 && (static_cast<unsigned char>(t_[p]) & 0xC0) == 0x80) --p;
    return UnicodeText::decode(t_, p);
  }

  // `Test` is a function; passed as a template argument so that the loop
  // inlines it.
  template <bool (*Test)(char32_t)>
  std::size_t readWhile(std::size_t pos) const {
    while (pos < n_) {
      std::size_t next = pos;
      if (!Test(UnicodeText::decode(t_, next))) break;
      pos = next;
    }
    return pos;
  }

  char byteAt(std::size_t pos) const { return pos < n_ ? t_[pos] : '\0'; }

  // Trailing sentence punctuation and closing brackets that open nowhere in
  // the link belong to the text around it.
  std::size_t trimmedEnd(std::size_t start, std::size_t end) const {
    std::array<long, 3> opens{}, closes{};
    constexpr std::string_view open = "([{", close = ")]}";
    for (std::size_t i = start; i < end; ++i) {
      if (const auto k = open.find(t_[i]); k != open.npos) ++opens[k];
      if (const auto k = close.find(t_[i]); k != close.npos) ++closes[k];
    }
    while (end > start) {
      const char c = t_[end - 1];
      if (std::string_view(".,;:!?'").find(c) != std::string_view::npos) {
        --end;
        continue;
      }
      const auto k = close.find(c);
      if (k != close.npos && closes[k] > opens[k]) {
        --closes[k];
        --end;
        continue;
      }
      break;
    }
    return end;
  }

  // The link that starts at `pos`, if any; otherwise `skip` is set past the
  // word that was read, so that no byte is looked at again and again.
  std::optional<Match> at(std::size_t pos, std::size_t& skip) const {
    if (isAsciiLetter(static_cast<unsigned char>(t_[pos]))) {
      std::size_t e = pos;
      while (e < n_ && isSchemeChar(t_[e])) ++e;
      const auto scheme = t_.substr(pos, e - pos);
      if (t_.substr(e, 3) == "://") {
        const std::size_t end = trimmedEnd(pos, readWhile<isUrlChar>(e + 3));
        if (end > e + 3) return Match{pos, end, asciiLower(scheme)};
      } else if (byteAt(e) == ':' && asciiLower(scheme) == "mailto") {
        const std::size_t end = trimmedEnd(pos, readWhile<isUrlChar>(e + 1));
        if (end > e + 1) return Match{pos, end, "mailto"};
      }
    }

    const std::size_t hostRun = readWhile<isHostChar>(pos);
    const std::size_t word = readWhile<isLocalChar>(hostRun);
    skip = word;
    if (byteAt(word) == '@' && word > pos) {
      const std::size_t domainRun = readWhile<isHostChar>(word + 1);
      const Host domain = hostIn(t_, word + 1, domainRun);
      if (domain.valid && domain.last.size() >= 2 && allLetters(domain.last)) {
        return Match{pos, domain.end, "mailto"};
      }
      return std::nullopt;
    }
    // "name_x.com" or "a+b.org" is no host.
    if (word != hostRun) return std::nullopt;
    const Host host = hostIn(t_, pos, hostRun);
    if (!host.valid) return std::nullopt;

    // A host that ends in a full stop ends a sentence: nothing follows it.
    const bool continues = host.end == hostRun;
    std::size_t end = host.end;
    if (continues && byteAt(end) == ':' && isAsciiDigit(byteAt(end + 1))) {
      end = readWhile<isAsciiDigit>(end + 1);
    }
    const bool hasPath = continues && byteAt(end) == '/';
    const std::string ending = asciiLower(host.last);
    const bool www = asciiLower(host.first) == "www";
    const bool country = ending.size() == 2 && isAsciiLetter(static_cast<unsigned char>(ending[0])) &&
                         isAsciiLetter(static_cast<unsigned char>(ending[1]));
    const bool registry = host.count >= 3 && secondLevels().contains(asciiLower(host.secondLast));
    if (!www && !genericEndings().contains(ending) && !(country && (hasPath || registry))) {
      return std::nullopt;
    }
    if (continues) {
      const char c = byteAt(end);
      if (c == '/' || c == '?' || c == '#') end = trimmedEnd(pos, readWhile<isUrlChar>(end));
    }
    return Match{pos, end, "http"};
  }

  std::string_view t_;
  std::size_t n_;
};

}  // namespace

std::vector<Match> find(std::string_view text) { return Scanner(text).run(); }

}  // namespace vd::LinkFinder
