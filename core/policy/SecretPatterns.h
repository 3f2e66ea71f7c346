#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "core/text/Regex.h"

// The compiled patterns behind the secret detector, exposed so that tests
// can run every one of them against hostile input.
namespace vd::SecretPatterns {

struct Row {
  std::string label;
  Regex regex;
  // The match must hold an ASCII digit. Checked outside the pattern: a
  // look-ahead for it rescans the rest of the run at every start, which is
  // quadratic on a long run of prefixes without a digit.
  bool needsDigit = false;
  // Every match holds one of these texts (compared without regard to ASCII
  // case when `anyCase`). A text without any of them skips the row, which keeps
  // ordinary texts from paying for thirteen scans.
  std::vector<std::string> literals;
  bool anyCase = false;
  // Every match begins with one of the literals, so only the places where
  // one occurs need trying, instead of every position of the text.
  bool startsWithLiteral = false;
};

// In the order they are tried; rows that do not compile are left out.
const std::vector<Row>& table();

// Whether a row finds a match anywhere in the text, its digit rule included.
bool rowMatches(const Row& row, const icu::UnicodeString& text);

// Whether the whole text is run-together words with an optional number, as
// "^([A-Z]?[a-z]{2,}){3,}[0-9]*$" says, without that pattern's exponential
// backtracking.
bool isRunTogetherWords(std::string_view text);

const Regex& strongWords();
const Regex& plainCode();
const Regex& digitGroup();
const Regex& uuid();

}  // namespace vd::SecretPatterns
