#include "core/ai/SmartSearch.h"

#include <cstdio>

#include <unicode/uchar.h>

#include "core/ai/AIService.h"
#include "core/text/Regex.h"
#include "core/text/UnicodeText.h"

namespace vd::SmartSearch {
namespace {

constexpr std::string_view apostrophe = "\u2019";

bool keepsInToken(char32_t cp) {
  if (cp == '\'' || cp == '-') return true;
  const auto mask = U_GET_GC_MASK(static_cast<UChar32>(cp));
  return (mask & (U_GC_L_MASK | U_GC_N_MASK)) != 0;
}

void replaceAll(std::string& text, std::string_view what, std::string_view with) {
  if (what.empty()) return;
  std::string out;
  out.reserve(text.size());
  std::size_t from = 0;
  for (std::size_t at; (at = text.find(what, from)) != std::string::npos; from = at + what.size()) {
    out.append(text, from, at - from);
    out.append(with);
  }
  out.append(text, from, std::string::npos);
  text = std::move(out);
}

struct KindPattern {
  std::string kind;
  Regex pattern;
};

const std::vector<KindPattern>& kindPatterns() {
  static const std::vector<KindPattern> table = [] {
    std::vector<KindPattern> t;
    for (const auto& [kind, words] : kindWords()) {
      for (const auto& word : words) t.push_back({kind, Regex("\\b" + literalPattern(word) + "\\b")});
    }
    return t;
  }();
  return table;
}

std::string whyLine(const Parsed& p) {
  std::string why = "Found by: ";
  why += p.keywords.empty() ? std::string("recent clips") : UnicodeText::join(p.keywords, ", ");
  if (p.kind != "any") why += ", kind " + p.kind;
  return why;
}

}  // namespace

const std::set<std::string, std::less<>>& stop() {
  static const std::set<std::string, std::less<>> words = {
      "what",  "whats", "what's",    "where",  "who",       "which",  "when",      "is",
      "are",   "was",   "the",       "a",      "an",        "my",     "of",        "from",
      "in",    "on",    "at",        "to",     "did",       "do",     "does",      "i",
      "me",    "copied", "copy",     "find",   "show",      "get",    "give",      "for",
      "and",   "or",    "that",      "this",   "last",      "yesterday", "today",  "week",
      "month", "ago",   "number",    "address", "link",     "email",  "phone",     "vin",
      "iban",  "url",   "mail",      "e-mail", "telephone", "mobile", "cell"};
  return words;
}

const std::vector<std::pair<std::string, std::vector<std::string>>>& kindWords() {
  static const std::vector<std::pair<std::string, std::vector<std::string>>> table = {
      {"link", {"link", "url", "website", "page"}},
      {"email", {"email", "e-mail", "mail address"}},
      {"phone", {"phone", "telephone", "mobile", "cell"}},
      {"vin", {"vin"}},
      {"iban", {"iban"}},
      {"address", {"address"}},
      {"number", {"number"}},
  };
  return table;
}

std::string literalPattern(std::string_view text) {
  std::string out;
  out.reserve(text.size() * 2);
  for (std::size_t pos = 0; pos < text.size();) {
    const char32_t cp = UnicodeText::decode(text, pos);
    if ((cp >= 'a' && cp <= 'z') || (cp >= 'A' && cp <= 'Z') || (cp >= '0' && cp <= '9')) {
      out += static_cast<char>(cp);
    } else {
      char buf[16];
      std::snprintf(buf, sizeof buf, "\\x{%X}", static_cast<unsigned>(cp));
      out += buf;
    }
  }
  return out;
}

Parsed parse(std::string_view question, const std::vector<std::string>& appNames, Date) {
  Parsed p;
  const std::string q = UnicodeText::lower(question);

  for (const auto& [phrase, days] : timePhrases) {
    if (q.find(phrase) != std::string::npos) {
      p.daysBack = days;
      break;
    }
  }

  const auto wide = utf16(q);
  for (const auto& row : kindPatterns()) {
    if (row.pattern.contains(wide)) {
      p.kind = row.kind;
      break;
    }
  }

  std::string lowerName;
  for (const auto& name : appNames) {
    const std::string lowered = UnicodeText::lower(name);
    // Compiling a pattern costs far more than this search, and a name the
    // question does not hold cannot match behind a preposition either.
    if (lowered.empty() || q.find(lowered) == std::string::npos) continue;
    // A whole word at its end: "\b" would ask a name ending in a
    // punctuation mark to be followed by a letter.
    const Regex re("\\b(from|in|via|on) " + literalPattern(lowered) + "(?![\\p{L}\\p{N}_])");
    if (re.contains(wide)) {
      p.appName = name;
      lowerName = lowered;
      break;
    }
  }

  std::string text = q;
  replaceAll(text, apostrophe, "'");
  if (p.appName) replaceAll(text, lowerName, " ");

  auto keep = [&](std::string_view token) {
    if (token.size() >= 2 && token.substr(token.size() - 2) == "'s") token.remove_suffix(2);
    while (!token.empty() && (token.front() == '\'' || token.front() == '-')) token.remove_prefix(1);
    while (!token.empty() && (token.back() == '\'' || token.back() == '-')) token.remove_suffix(1);
    if (UnicodeText::characterCount(token) <= 1 || stop().contains(token)) return;
    p.keywords.emplace_back(token);
  };
  std::size_t start = 0;
  for (std::size_t pos = 0; pos < text.size() && p.keywords.size() < maxKeywords;) {
    const std::size_t at = pos;
    const char32_t cp = UnicodeText::decode(text, pos);
    if (!keepsInToken(cp)) {
      if (at > start) keep(std::string_view(text).substr(start, at - start));
      start = pos;
    }
  }
  if (p.keywords.size() < maxKeywords && start < text.size()) keep(std::string_view(text).substr(start));
  return p;
}

AskResult answer(std::string_view question, const std::set<std::string, std::less<>>& ignoredApps,
                 const std::vector<std::string>& appNames, const AskSearch& search, Date now) {
  const Parsed p = parse(question, appNames, now);
  std::optional<Date> since;
  if (p.daysBack >= 1) since = now - static_cast<Date>(p.daysBack) * 86400.0;
  const std::string why = whyLine(p);

  std::vector<ClipRecord> clips =
      p.keywords.empty() ? search("", since) : AIService::gather(p.keywords, since, search);
  if (p.keywords.empty() && since) {
    std::erase_if(clips, [&](const ClipRecord& c) { return c.created < *since; });
  }
  std::erase_if(clips, [&](const ClipRecord& c) {
    return c.secret || ignoredApps.contains(c.sourceApp.value_or(""));
  });

  if (p.appName) {
    const std::string wanted = UnicodeText::lower(*p.appName);
    std::vector<ClipRecord> fromApp;
    for (const auto& c : clips) {
      if (UnicodeText::lower(c.sourceName.value_or("")) == wanted) fromApp.push_back(c);
    }
    if (!fromApp.empty()) clips = std::move(fromApp);
  }

  if (p.kind != "any") return AIService::ruleAnswer(p.kind, clips, why, AskResult::How::rules);

  AskResult result;
  result.how = AskResult::How::rules;
  result.why = why;
  for (std::size_t i = 0; i < clips.size() && i < 5; ++i) result.closest.push_back(clips[i]);
  return result;
}

}  // namespace vd::SmartSearch
