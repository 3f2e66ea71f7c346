#pragma once

#include <cstddef>

namespace vd {

// A byte range of a UTF-8 text.
struct TextRange {
  std::size_t start = 0;
  std::size_t end = 0;

  bool operator==(const TextRange&) const = default;
};

}  // namespace vd
