#include "core/text/Regex.h"

#include <unicode/regex.h>

namespace vd {
namespace {

// In units of ten thousand backtracking states: far beyond what any linear
// pattern needs on the longest text it is given, small enough that a
// runaway match ends in milliseconds.
constexpr std::int32_t kTimeLimit = 200;
constexpr std::int32_t kStackLimit = 1 << 20;

std::unique_ptr<icu::RegexMatcher> matcherFor(const icu::RegexPattern& pattern,
                                              const icu::UnicodeString& text) {
  UErrorCode status = U_ZERO_ERROR;
  std::unique_ptr<icu::RegexMatcher> m(pattern.matcher(text, status));
  if (U_FAILURE(status)) return nullptr;
  m->setTimeLimit(kTimeLimit, status);
  m->setStackLimit(kStackLimit, status);
  if (U_FAILURE(status)) return nullptr;
  return m;
}

bool limitHit(UErrorCode status) {
  return status == U_REGEX_TIME_OUT || status == U_REGEX_STACK_OVERFLOW;
}

}  // namespace

Regex::Regex(std::string_view utf8Pattern) : source_(utf8Pattern) {
  UErrorCode status = U_ZERO_ERROR;
  UParseError parse;
  std::unique_ptr<icu::RegexPattern> p(
      icu::RegexPattern::compile(utf16(utf8Pattern), 0, parse, status));
  if (U_SUCCESS(status)) pattern_ = std::move(p);
}

Regex::~Regex() = default;
Regex::Regex(Regex&&) noexcept = default;

Regex::Search Regex::find(const icu::UnicodeString& text, std::int32_t from) const {
  Search result;
  if (!pattern_ || from < 0 || from > text.length()) return result;
  auto m = matcherFor(*pattern_, text);
  if (!m) return result;
  UErrorCode status = U_ZERO_ERROR;
  const bool found = m->find(from, status);
  if (U_FAILURE(status)) {
    result.stopped = limitHit(status);
    return result;
  }
  if (found) {
    result.match = Match{m->start(status), m->end(status)};
    if (U_FAILURE(status)) result.match.reset();
  }
  return result;
}

bool Regex::matchesWhole(const icu::UnicodeString& text) const {
  if (!pattern_) return false;
  auto m = matcherFor(*pattern_, text);
  if (!m) return false;
  UErrorCode status = U_ZERO_ERROR;
  const bool found = m->matches(status);
  return U_SUCCESS(status) && found;
}

int Regex::count(const icu::UnicodeString& text, int limit) const {
  if (!pattern_) return 0;
  auto m = matcherFor(*pattern_, text);
  if (!m) return 0;
  int n = 0;
  UErrorCode status = U_ZERO_ERROR;
  while (n <= limit && m->find(status)) ++n;
  return U_FAILURE(status) ? -1 : n;
}

icu::UnicodeString utf16(std::string_view utf8) {
  return icu::UnicodeString::fromUTF8(
      icu::StringPiece(utf8.data(), static_cast<std::int32_t>(utf8.size())));
}

std::string utf8(const icu::UnicodeString& text, std::int32_t start, std::int32_t end) {
  std::string out;
  text.tempSubStringBetween(start, end).toUTF8String(out);
  return out;
}

}  // namespace vd
