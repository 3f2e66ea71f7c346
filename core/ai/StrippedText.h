#pragma once

#include <string>

namespace vd {

// A text with its instruction-like sentences taken out.
struct StrippedText {
  std::string text;
  int removed = 0;  // how many spans were taken out
  // A pattern gave up on the text (its search ran out of steps) and took
  // nothing out; the text is then treated as injected.
  bool stopped = false;

  friend bool operator==(const StrippedText&, const StrippedText&) = default;
};

}  // namespace vd
