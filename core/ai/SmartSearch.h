#pragma once

#include <array>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/ai/AskResult.h"
#include "core/ai/AskSearch.h"
#include "core/model/Date.h"

// Answers a question about the history without a model: a time range, the
// kind of value wanted, a source application and up to four keywords are
// read from the question, the history is searched with them and the first
// value of the kind found is the answer. The tables are built once and
// only read afterwards; usable from any thread.
namespace vd::SmartSearch {

struct Parsed {
  std::vector<std::string> keywords;  // at most 4, lower case
  std::string kind = "any";           // a kind text of kindWords, or "any"
  int daysBack = 0;                   // 0: no time named
  std::optional<std::string> appName; // as written in the caller's list

  bool operator==(const Parsed&) const = default;
};

inline constexpr std::size_t maxKeywords = 4;

// Words that are never keywords.
const std::set<std::string, std::less<>>& stop();

// Kind texts and the words asking for them; the first row with a word in
// the question wins.
const std::vector<std::pair<std::string, std::vector<std::string>>>& kindWords();

// Phrases naming a time, tried in order as plain substrings.
inline constexpr std::array<std::pair<std::string_view, int>, 5> timePhrases = {{
    {"yesterday", 2},
    {"today", 1},
    {"last week", 7},
    {"this week", 7},
    {"last month", 31},
}};

// A pattern matching `text` literally: every character outside ASCII
// letters and digits is written as a code point escape, so nothing in a
// name can mean anything to the pattern syntax.
std::string literalPattern(std::string_view text);

// The reading of a question; `appNames` are the source applications the
// history knows, the first named one wins. `now` is not read.
Parsed parse(std::string_view question, const std::vector<std::string>& appNames, Date now);

// The answer by rules alone; `how` is always rules. Blocks on `search`
// (once, or once per keyword when the joined keywords find nothing).
AskResult answer(std::string_view question, const std::set<std::string, std::less<>>& ignoredApps,
                 const std::vector<std::string>& appNames, const AskSearch& search, Date now);

}  // namespace vd::SmartSearch
