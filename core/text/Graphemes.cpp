#include "core/text/Graphemes.h"

#include <memory>
#include <vector>

#include <unicode/brkiter.h>
#include <unicode/uchar.h>
#include <unicode/utext.h>

#include "core/text/UnicodeText.h"

namespace vd {
namespace {

// Creating a character break iterator costs far more than stepping one, and
// transforms walk many short pieces (every line of a text), so iterators are
// reused per thread.
std::vector<std::unique_ptr<icu::BreakIterator>>& pool() {
  thread_local std::vector<std::unique_ptr<icu::BreakIterator>> p;
  return p;
}

// Characters that join nothing on either side: between two of them there is
// always a boundary (CR LF aside). Letters of most scripts, and emoji on
// their own, are of this kind; marks, joiners, prefixes, Hangul jamo and
// regional indicators are not and go to the full rules.
bool standsAlone(char32_t cp) {
  switch (u_getIntPropertyValue(static_cast<UChar32>(cp), UCHAR_GRAPHEME_CLUSTER_BREAK)) {
    case U_GCB_OTHER:
    case U_GCB_CONTROL:
    case U_GCB_CR:
    case U_GCB_LF:
      return true;
    default:
      return false;
  }
}

std::size_t startOfCodePointBefore(std::string_view text, std::size_t pos) {
  do {
    --pos;
  } while (pos > 0 && (static_cast<unsigned char>(text[pos]) & 0xC0) == 0x80);
  return pos;
}

}  // namespace

Graphemes::Graphemes(std::string_view text) : text_(text) {}

Graphemes::~Graphemes() {
  if (iterator_ != nullptr) {
    try {
      pool().emplace_back(iterator_);
    } catch (...) {
      delete iterator_;
    }
  }
  if (utext_ != nullptr) utext_close(utext_);
}

icu::BreakIterator& Graphemes::icu() {
  if (iterator_ == nullptr) {
    UErrorCode status = U_ZERO_ERROR;
    auto& p = pool();
    if (!p.empty()) {
      iterator_ = p.back().release();
      p.pop_back();
    } else {
      iterator_ = icu::BreakIterator::createCharacterInstance(icu::Locale::getRoot(), status);
      if (U_FAILURE(status) || iterator_ == nullptr) {
        delete iterator_;
        iterator_ = nullptr;
        throw std::bad_alloc();
      }
    }
    status = U_ZERO_ERROR;
    utext_ = utext_openUTF8(nullptr, text_.data(), static_cast<int64_t>(text_.size()), &status);
    iterator_->setText(utext_, status);
    if (U_FAILURE(status)) throw std::bad_alloc();
  }
  return *iterator_;
}

std::size_t Graphemes::after(std::size_t pos) {
  const std::size_t n = text_.size();
  if (pos >= n) return npos;
  const auto c = static_cast<unsigned char>(text_[pos]);
  if (c < 0x80) {
    if (pos + 1 == n) return n;
    const auto next = static_cast<unsigned char>(text_[pos + 1]);
    // Between two ASCII characters there is always a boundary, except
    // inside CR LF.
    if (next < 0x80) return (c == '\r' && next == '\n') ? pos + 2 : pos + 1;
  }
  std::size_t p = pos;
  bool firstAlone;
  if (pos == aheadAt_) {
    p = aheadEnd_;
    firstAlone = aheadAlone_;
  } else {
    firstAlone = standsAlone(UnicodeText::decode(text_, p));
  }
  if (p == n) return n;
  std::size_t q = p;
  const char32_t second = UnicodeText::decode(text_, q);
  // CR is ASCII: CR LF never gets here.
  const bool secondAlone = standsAlone(second);
  aheadAt_ = p;
  aheadEnd_ = q;
  aheadAlone_ = secondAlone;
  if (firstAlone && secondAlone) return p;
  const int32_t b = icu().following(static_cast<int32_t>(pos));
  return b == icu::BreakIterator::DONE ? n : static_cast<std::size_t>(b);
}

std::size_t Graphemes::before(std::size_t pos) {
  if (pos == 0 || pos > text_.size()) return npos;
  const auto c = static_cast<unsigned char>(text_[pos - 1]);
  if (c < 0x80 && (pos == 1 || static_cast<unsigned char>(text_[pos - 2]) < 0x80)) {
    // A non-ASCII character before may be a prefix that joins what follows
    // (an Arabic number sign), so only an ASCII neighbour settles it here.
    if (c == '\n' && pos >= 2 && text_[pos - 2] == '\r') return pos - 2;
    return pos - 1;
  }
  const std::size_t lastStart = startOfCodePointBefore(text_, pos);
  if (lastStart == 0) return 0;
  const std::size_t previousStart = startOfCodePointBefore(text_, lastStart);
  std::size_t p = lastStart;
  const char32_t last = UnicodeText::decode(text_, p);
  p = previousStart;
  const char32_t previous = UnicodeText::decode(text_, p);
  if (previous == '\r' && last == '\n') return previousStart;
  if (standsAlone(previous) && standsAlone(last)) return lastStart;
  const int32_t b = icu().preceding(static_cast<int32_t>(pos));
  return b == icu::BreakIterator::DONE ? 0 : static_cast<std::size_t>(b);
}

}  // namespace vd
