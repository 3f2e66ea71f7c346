#pragma once

#include <cstddef>
#include <string_view>

#include <unicode/utypes.h>

struct UText;
U_NAMESPACE_BEGIN
class BreakIterator;
U_NAMESPACE_END

namespace vd {

// Walks the user-perceived characters (extended grapheme clusters) of a
// UTF-8 text by byte offset. Runs of plain ASCII are stepped without ICU,
// which keeps the common case cheap; the ICU iterator is borrowed from a
// per-thread pool only when a non-ASCII byte is met. The text must be valid
// UTF-8 and outlive the walker.
class Graphemes {
 public:
  static constexpr std::size_t npos = std::string_view::npos;

  explicit Graphemes(std::string_view text);
  ~Graphemes();
  Graphemes(const Graphemes&) = delete;
  Graphemes& operator=(const Graphemes&) = delete;

  // The boundary after the character that starts at `pos` (itself a
  // boundary); npos when `pos` is the end.
  std::size_t after(std::size_t pos);
  // The boundary before the character that ends at `pos`; npos at 0.
  std::size_t before(std::size_t pos);

 private:
  icu::BreakIterator& icu();

  std::string_view text_;
  // The code point looked ahead at by the last step, which the next step
  // starts with.
  std::size_t aheadAt_ = npos;
  std::size_t aheadEnd_ = 0;
  bool aheadAlone_ = false;
  icu::BreakIterator* iterator_ = nullptr;
  UText* utext_ = nullptr;
};

}  // namespace vd
