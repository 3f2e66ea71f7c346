#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include <unicode/unistr.h>

U_NAMESPACE_BEGIN
class RegexMatcher;
class RegexPattern;
U_NAMESPACE_END

namespace vd {

// A compiled ICU regular expression (ICU syntax) over UTF-16 text. The
// pattern is compiled once and may be used from any thread; every match
// runs under a step limit, so a pattern meeting input it backtracks badly
// on gives up instead of stalling the caller. A stopped search counts as no
// match and says so in `stopped`.
class Regex {
 public:
  struct Match {
    std::int32_t start = 0;  // UTF-16 offsets
    std::int32_t end = 0;
  };
  struct Search {
    std::optional<Match> match;
    bool stopped = false;  // the step limit or the backtracking stack ran out
  };

  // One text searched many times without making a matcher for each search.
  // The text must outlive it.
  class Scanner {
   public:
    Scanner(const Regex& regex, const icu::UnicodeString& text);
    ~Scanner();
    Scanner(Scanner&&) noexcept;
    Search find(std::int32_t from);
    Search matchAt(std::int32_t at);

   private:
    std::unique_ptr<icu::RegexMatcher> m_;
    std::int32_t length_ = 0;
  };

  // A pattern that does not compile leaves the object !ok(); it then never
  // matches.
  explicit Regex(std::string_view utf8Pattern);
  ~Regex();
  Regex(const Regex&) = delete;
  Regex& operator=(const Regex&) = delete;
  Regex(Regex&&) noexcept;

  bool ok() const { return pattern_ != nullptr; }
  const std::string& pattern() const { return source_; }

  // The first match starting at or after `from`; look-behind and \b still
  // see the text before `from`.
  Search find(const icu::UnicodeString& text, std::int32_t from = 0) const;
  // A match that starts exactly at `at`; look-behind and \b see the text
  // before it.
  Search matchAt(const icu::UnicodeString& text, std::int32_t at) const;
  bool contains(const icu::UnicodeString& text) const { return find(text).match.has_value(); }
  // Whether the pattern matches the whole text.
  bool matchesWhole(const icu::UnicodeString& text) const;
  // Non-overlapping matches, counting stops once `limit` is passed; -1 when
  // the search was stopped.
  int count(const icu::UnicodeString& text, int limit) const;

 private:
  std::string source_;
  std::unique_ptr<icu::RegexPattern> pattern_;
};

// The text as UTF-16; ill-formed UTF-8 becomes U+FFFD.
icu::UnicodeString utf16(std::string_view utf8);
std::string utf8(const icu::UnicodeString& text, std::int32_t start, std::int32_t end);

}  // namespace vd
