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

Regex::Scanner::Scanner(const Regex& regex, const icu::UnicodeString& text)
    : length_(text.length()) {
  if (regex.pattern_) m_ = matcherFor(*regex.pattern_, text);
  if (m_) {
    m_->useTransparentBounds(true);
    m_->useAnchoringBounds(false);
  }
}

Regex::Scanner::~Scanner() = default;
Regex::Scanner::Scanner(Scanner&&) noexcept = default;

namespace {

Regex::Search outcome(icu::RegexMatcher& m, bool found, UErrorCode status) {
  Regex::Search result;
  if (U_FAILURE(status)) {
    result.stopped = limitHit(status);
    return result;
  }
  if (found) {
    result.match = Regex::Match{m.start(status), m.end(status)};
    if (U_FAILURE(status)) result.match.reset();
  }
  return result;
}

}  // namespace

Regex::Search Regex::Scanner::find(std::int32_t from) {
  if (!m_ || from < 0 || from > length_) return {};
  UErrorCode status = U_ZERO_ERROR;
  m_->region(0, length_, status);
  const bool found = U_SUCCESS(status) && m_->find(from, status);
  return outcome(*m_, found, status);
}

Regex::Search Regex::Scanner::matchAt(std::int32_t at) {
  if (!m_ || at < 0 || at > length_) return {};
  UErrorCode status = U_ZERO_ERROR;
  m_->region(at, length_, status);
  const bool found = U_SUCCESS(status) && m_->lookingAt(status);
  return outcome(*m_, found, status);
}

Regex::Search Regex::find(const icu::UnicodeString& text, std::int32_t from) const {
  return Scanner(*this, text).find(from);
}

Regex::Search Regex::matchAt(const icu::UnicodeString& text, std::int32_t at) const {
  return Scanner(*this, text).matchAt(at);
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
