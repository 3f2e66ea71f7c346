#include "core/ai/RuleLabels.h"

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>
#include <unicode/uchar.h>

#include "core/ai/AIGate.h"
#include "core/policy/UrlParts.h"
#include "core/text/AddressFinder.h"
#include "core/text/DateReader.h"
#include "core/text/Graphemes.h"
#include "core/text/LanguageGuess.h"
#include "core/text/PhoneFinder.h"
#include "core/text/Regex.h"
#include "core/text/UnicodeText.h"

namespace vd::RuleLabels {

const Regex& emailRe() {
  static const Regex r("[A-Za-z0-9._%+-]+@[A-Za-z0-9.-]+\\.[A-Za-z]{2,}");
  return r;
}

namespace {

const Regex& uuidRe() {
  static const Regex r("^[0-9a-fA-F]{8}-[0-9a-fA-F]{4}-[0-9a-fA-F]{4}-[0-9a-fA-F]{4}-[0-9a-fA-F]{12}$");
  return r;
}
const Regex& hexRe() {
  static const Regex r("^[0-9a-fA-F]{7,64}$");
  return r;
}
const Regex& numberRe() {
  static const Regex r("^[+-]?[\\d][\\d.,' ]*$");
  return r;
}
const Regex& defRe() {
  static const Regex r(
      "(?m)^\\s*(?:export\\s+|public\\s+|private\\s+|static\\s+|async\\s+|final\\s+)*"
      "(?:func|class|struct|enum|protocol|def|function|fn|interface|const|let|var)\\s+"
      "([A-Za-z_][A-Za-z0-9_]*)");
  return r;
}

// Line feeds become blanks; past `limit` characters the text is cut, at
// its last blank when that stands at `floor` or later, and ends in "…".
std::string shortened(std::string_view text, std::size_t limit, std::size_t floor) {
  std::string t(text);
  std::replace(t.begin(), t.end(), '\n', ' ');
  Graphemes g(t);
  std::size_t count = 0;
  std::size_t cut = 0;
  std::size_t lastBlank = std::string::npos;  // byte offset
  std::size_t lastBlankIndex = 0;
  for (std::size_t pos = 0; pos < t.size(); pos = g.after(pos)) {
    if (count == limit) {
      cut = pos;
      break;
    }
    if (t[pos] == ' ') {
      lastBlank = pos;
      lastBlankIndex = count;
    }
    ++count;
  }
  if (cut == 0) return t;
  if (lastBlank != std::string::npos && lastBlankIndex >= floor) cut = lastBlank;
  return t.substr(0, cut) + "\u2026";
}

std::string title(std::string_view text) { return shortened(text, 60, 31); }

std::vector<std::string_view> nonEmptyLines(std::string_view t, bool trimBlanks) {
  std::vector<std::string_view> out;
  std::size_t start = 0;
  for (std::size_t pos = 0; pos <= t.size();) {
    std::size_t next = pos;
    const bool end = pos == t.size();
    const bool breaks = !end && UnicodeText::isLineBreak(UnicodeText::decode(t, next));
    if (end || breaks) {
      std::string_view line = t.substr(start, pos - start);
      if (trimBlanks) line = UnicodeText::trim(line, UnicodeText::isSpaceOrTab);
      if (!line.empty()) out.push_back(line);
      if (end) break;
      start = next;
    }
    pos = end ? pos + 1 : next;
  }
  return out;
}

std::string_view firstLine(std::string_view t) {
  std::size_t start = 0;
  for (std::size_t pos = 0; pos < t.size();) {
    std::size_t next = pos;
    if (UnicodeText::isLineBreak(UnicodeText::decode(t, next))) {
      if (pos > start) return t.substr(start, pos - start);
      start = next;
    }
    pos = next;
  }
  return t.substr(start);
}

// Whether the text has at most `n` characters, read no further than needed.
bool atMost(std::string_view t, std::size_t n) {
  Graphemes g(t);
  std::size_t count = 0;
  for (std::size_t pos = 0; pos < t.size(); pos = g.after(pos)) {
    if (++count > n) return false;
  }
  return true;
}

bool holdsDigitAndHexLetter(std::string_view t) {
  const bool digit = std::any_of(t.begin(), t.end(), [](char c) { return c >= '0' && c <= '9'; });
  const bool letter = t.find_first_of("abcdefABCDEF") != std::string_view::npos;
  return digit && letter;
}

std::optional<ClipLabel> valueLabel(std::string_view t, bool numbers) {
  if (t.find('\n') != std::string_view::npos || !atMost(t, 80)) {
    return std::nullopt;
  }
  const icu::UnicodeString wide = utf16(t);
  if (uuidRe().contains(wide)) return ClipLabel{"UUID", {"uuid"}};
  if (hexRe().contains(wide) && holdsDigitAndHexLetter(t)) {
    const std::size_t n = t.size();
    const bool git = (n >= 7 && n <= 12) || n == 40;
    return ClipLabel{git ? "Git hash" : "Hash", {"hash"}};
  }
  const bool number = numberRe().contains(wide);
  if (numbers && number) return ClipLabel{"Number " + std::string(t), {"number"}};
  if (!number && !atMost(t, 5) &&
      DateReader::isWholeDate(t, DateReader::defaultLocale())) {
    return ClipLabel{"Date: " + std::string(t), {"date"}};
  }
  return std::nullopt;
}

bool isName(std::string_view line) {
  std::vector<std::string_view> words;
  std::size_t start = 0;
  for (std::size_t i = 0; i <= line.size(); ++i) {
    if (i == line.size() || line[i] == ' ') {
      if (i > start) words.push_back(line.substr(start, i - start));
      start = i + 1;
    }
  }
  if (words.size() < 2 || words.size() > 3) return false;
  for (auto w : words) {
    std::size_t pos = 0;
    const char32_t first = UnicodeText::decode(w, pos);
    if (!u_isupper(static_cast<UChar32>(first))) return false;
    for (pos = 0; pos < w.size();) {
      const char32_t cp = UnicodeText::decode(w, pos);
      if (!u_isalpha(static_cast<UChar32>(cp)) && cp != '.' && cp != '-') return false;
    }
  }
  return true;
}

std::optional<ClipLabel> entityLabel(std::string_view t) {
  if (!atMost(t, 200)) return std::nullopt;
  const auto lines = nonEmptyLines(t, true);
  if (lines.empty() || lines.size() > 4) return std::nullopt;
  std::optional<std::string_view> name;
  std::size_t firstValue = 0;
  if (lines.size() >= 2 && isName(lines[0])) {
    name = lines[0];
    firstValue = 1;
  }
  std::vector<std::string_view> values(lines.begin() + static_cast<long>(firstValue), lines.end());
  const std::string v = UnicodeText::join(values, "\n");
  const icu::UnicodeString wide = utf16(v);
  const auto cover = static_cast<std::int32_t>(static_cast<double>(wide.length()) * 0.8);
  auto contact = [&](std::string title) {
    return name ? "Contact: " + std::string(*name) : std::move(title);
  };

  const auto email = emailRe().find(wide);
  if (email.match && email.match->end - email.match->start >= cover) {
    return ClipLabel{contact("Email: " + utf8(wide, email.match->start, email.match->end)), {"email"}};
  }

  const auto phone = PhoneFinder::first(v, PhoneFinder::defaultRegion());
  const auto address = AddressFinder::first(v);
  std::optional<TextRange> found;
  bool isPhone = false;
  if (phone && (!address || phone->start <= address->start)) {
    found = phone;
    isPhone = true;
  } else if (address) {
    found = address;
  }
  if (!found) return std::nullopt;
  const std::string matched = v.substr(found->start, found->end - found->start);
  if (utf16(matched).length() < cover) return std::nullopt;
  std::string value;
  for (char c : matched) {
    if (c == '\n') {
      value += ", ";
    } else {
      value += c;
    }
  }
  return ClipLabel{contact((isPhone ? "Phone: " : "Address: ") + title(value)),
                   {isPhone ? "phone" : "address"}};
}

std::string asciiLower(std::string_view s) {
  std::string out(s);
  for (char& c : out) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return out;
}

std::optional<ClipLabel> linkLabel(std::string_view t) {
  const auto url = UrlParts::parse(t);
  if (!url || url->host.empty()) return std::nullopt;
  std::string host = asciiLower(url->host);
  if (host.starts_with("www.")) host.erase(0, 4);

  std::string_view path = url->path;
  while (!path.empty() && path.back() == '/') path.remove_suffix(1);
  std::string last(path.substr(path.rfind('/') == std::string_view::npos ? 0 : path.rfind('/') + 1));
  if (const auto dot = last.rfind('.'); dot != std::string::npos && last.size() - dot <= 6) {
    last.erase(dot);
  }
  std::replace(last.begin(), last.end(), '-', ' ');
  std::replace(last.begin(), last.end(), '_', ' ');
  const std::string words(UnicodeText::trim(last, UnicodeText::isSpaceOrTab));
  std::size_t count = 0;
  bool inWord = false;
  bool numeric = true;
  for (std::size_t pos = 0; pos < words.size();) {
    const char32_t cp = UnicodeText::decode(words, pos);
    if (cp != ' ' && !inWord) ++count;
    inWord = cp != ' ';
    if (cp != ' ' && u_getNumericValue(static_cast<UChar32>(cp)) == U_NO_NUMERIC_VALUE) numeric = false;
  }
  const std::string shown = count < 2 || numeric ? host : shortened(host + ": " + words, 80, 41);
  return ClipLabel{shown, {"link", host}};
}

// Counts the members of the outermost array or object without building
// the document, so that deep or huge JSON costs only its parse.
class JsonCounter : public nlohmann::json_sax<nlohmann::json> {
 public:
  enum class Root { none, scalar, array, object };
  Root root = Root::none;
  std::size_t count = 0;

  bool null() override { return value(); }
  bool boolean(bool) override { return value(); }
  bool number_integer(number_integer_t) override { return value(); }
  bool number_unsigned(number_unsigned_t) override { return value(); }
  bool number_float(number_float_t, const string_t&) override { return value(); }
  bool string(string_t&) override { return value(); }
  bool binary(binary_t&) override { return value(); }
  bool start_object(std::size_t) override { return open(Root::object); }
  bool key(string_t&) override {
    if (depth_ == 1) ++count;
    return true;
  }
  bool end_object() override { return close(); }
  bool start_array(std::size_t) override { return open(Root::array); }
  bool end_array() override { return close(); }
  bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) override {
    return false;
  }

 private:
  bool value() {
    if (depth_ == 0) root = Root::scalar;
    if (depth_ == 1 && root == Root::array) ++count;
    return true;
  }
  bool open(Root kind) {
    if (depth_ == 0) root = kind;
    if (depth_ == 1 && root == Root::array) ++count;
    ++depth_;
    return true;
  }
  bool close() {
    --depth_;
    return true;
  }
  std::size_t depth_ = 0;
};

std::optional<JsonCounter> parsedJson(std::string_view t) {
  JsonCounter counter;
  if (!nlohmann::json::sax_parse(t, &counter)) return std::nullopt;
  return counter;
}

ClipLabel jsonLabel(std::string_view t) {
  const auto json = parsedJson(t);
  std::string shown = "JSON";
  if (json && json->root == JsonCounter::Root::array) {
    shown = "JSON array, " + std::to_string(json->count) + (json->count == 1 ? " item" : " items");
  } else if (json && json->root == JsonCounter::Root::object) {
    shown = "JSON object, " + std::to_string(json->count) + (json->count == 1 ? " key" : " keys");
  }
  return ClipLabel{shown, {"json"}};
}

bool isBracketedJson(std::string_view t) {
  const bool bracketed = (t.starts_with('{') && t.ends_with('}')) || (t.starts_with('[') && t.ends_with(']'));
  return bracketed && t.size() >= 2 && parsedJson(t).has_value();
}

std::optional<std::string> guessLanguage(std::string_view t) {
  const std::string low = UnicodeText::lower(t);
  auto has = [](std::string_view s, std::string_view w) { return s.find(w) != std::string_view::npos; };
  if (has(low, "select ") && has(low, " from ")) return "sql";
  if (has(t, "func ") && (has(t, "let ") || has(t, "var ") || has(t, "->") ||
                          has(t, "import Foundation") || has(t, "import SwiftUI"))) {
    return "swift";
  }
  if (has(low, "def ") && has(low, ":") && !has(low, "{")) return "python";
  if (has(low, "function ") || has(low, "=>") || has(low, "console.log")) return "javascript";
  if (has(low, "#include") || has(low, "std::")) return "cpp";
  if (has(low, "<div") || has(low, "</")) return "html";
  if (t.starts_with("#!/bin/") || has(low, "sudo ") || low.starts_with("git ") || low.starts_with("cd ")) {
    return "shell";
  }
  return std::nullopt;
}

ClipLabel codeLabel(std::string_view t) {
  ClipLabel label;
  const icu::UnicodeString wide = utf16(t);
  const auto def = defRe().find(wide);
  if (def.match) {
    const std::string match = utf8(wide, def.match->start, def.match->end);
    std::size_t nameStart = match.size();
    while (nameStart > 0) {
      const char c = match[nameStart - 1];
      if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_')) break;
      --nameStart;
    }
    const std::string name = match.substr(nameStart);
    std::vector<std::string> words;
    std::size_t start = 0;
    for (std::size_t i = 0; i <= match.size(); ++i) {
      if (i == match.size() || match[i] == ' ') {
        if (i > start) words.push_back(match.substr(start, i - start));
        start = i + 1;
      }
    }
    const std::string keyword = words.size() >= 2 ? words[words.size() - 2] : std::string();
    if (keyword == "class" || keyword == "struct" || keyword == "enum" || keyword == "protocol" ||
        keyword == "interface") {
      label.title = std::string(1, static_cast<char>(keyword[0] - 'a' + 'A')) + keyword.substr(1) + " " + name;
    } else {
      label.title = name + "()";
    }
  } else {
    label.title = title(UnicodeText::trim(firstLine(t), UnicodeText::isSpaceOrTab));
  }
  if (auto lang = guessLanguage(t)) label.tags.push_back(*lang);
  label.tags.push_back("code");
  return label;
}

bool hasWords(std::string_view t, std::size_t least) {
  std::size_t words = 0;
  bool inWord = false;
  for (std::size_t pos = 0; pos < t.size();) {
    const bool white = UnicodeText::isWhiteOrLineBreak(UnicodeText::decode(t, pos));
    if (!white && !inWord && ++words >= least) return true;
    inWord = !white;
  }
  return false;
}

ClipLabel proseLabel(std::string_view t) {
  std::string_view first = firstLine(t);
  // Positions count characters.
  Graphemes g(first);
  std::size_t index = 0;
  for (std::size_t pos = 0; pos < first.size(); pos = g.after(pos), ++index) {
    const char c = first[pos];
    if (c == '.' || c == '!' || c == '?') {
      if (index >= 8) first = first.substr(0, pos);
      break;
    }
  }
  ClipLabel label{title(UnicodeText::trim(first, UnicodeText::isSpaceOrTab)), {}};
  if (hasWords(t, 3)) {
    // The language of the first 16 KiB says enough.
    std::string_view sample = t.substr(0, std::min<std::size_t>(t.size(), 16 * 1024));
    while (!sample.empty() && !UnicodeText::isValidUtf8(sample)) sample.remove_suffix(1);
    if (auto name = LanguageGuess::dominant(sample)) label.tags.push_back(*name);
  }
  return label;
}

// The clip's text, trimmed; repaired first when it is ill-formed. Made in
// place, since the view may point into the repaired copy.
class Text {
 public:
  explicit Text(const ClipRecord& clip) {
    if (UnicodeText::isValidUtf8(clip.text)) {
      t_ = UnicodeText::trim(clip.text, UnicodeText::isWhiteOrLineBreak);
    } else {
      owned_ = UnicodeText::repaired(clip.text);
      t_ = UnicodeText::trim(owned_, UnicodeText::isWhiteOrLineBreak);
    }
  }
  Text(const Text&) = delete;
  Text& operator=(const Text&) = delete;
  std::string_view view() const { return t_; }

 private:
  std::string owned_;
  std::string_view t_;
};

}  // namespace

std::optional<ClipLabel> label(const ClipRecord& clip) {
  if (clip.secret) return std::nullopt;
  const Text x(clip);
  const std::string_view t = x.view();
  switch (clip.kind) {
    case ClipKind::image: {
      const std::string ocr = UnicodeText::isValidUtf8(clip.ocr) ? clip.ocr : UnicodeText::repaired(clip.ocr);
      const std::string_view seen = std::string_view(ocr).substr(0, ocr.find("\nQR: "));
      const std::string_view line = firstLine(seen);
      return ClipLabel{line.empty() ? std::string("Screenshot") : title(line), {"image"}};
    }
    case ClipKind::color:
      return ClipLabel{"Color " + UnicodeText::upper(t), {"color"}};
    case ClipKind::url:
      return linkLabel(t);
    case ClipKind::json:
      return jsonLabel(t);
    case ClipKind::file:
      return std::nullopt;
    case ClipKind::text:
    case ClipKind::richText:
    case ClipKind::code:
      break;
  }
  if (t.empty()) return std::nullopt;
  if (AIGate::isSingleLink(t)) return linkLabel(t);
  if (auto v = valueLabel(t, false)) return v;
  if (auto e = entityLabel(t)) return e;
  if (auto n = valueLabel(t, true)) return n;
  if (clip.kind == ClipKind::code) return codeLabel(t);
  if (isBracketedJson(t)) return jsonLabel(t);
  return proseLabel(t);
}

bool isRuleOnly(const ClipRecord& clip) {
  switch (clip.kind) {
    case ClipKind::image:
    case ClipKind::file:
    case ClipKind::color:
    case ClipKind::url:
    case ClipKind::json:
      return true;
    case ClipKind::text:
    case ClipKind::richText:
    case ClipKind::code:
      break;
  }
  const Text x(clip);
  const std::string_view t = x.view();
  if (t.empty()) return false;
  return AIGate::isSingleLink(t) || valueLabel(t, true) || entityLabel(t) || isBracketedJson(t);
}

}  // namespace vd::RuleLabels
