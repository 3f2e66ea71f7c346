#pragma once

#include <cstdint>
#include <string>

namespace vd {

// A named collection of clips; count is the number of clips when read.
struct Board {
  std::int64_t id = 0;
  std::string name;
  int count = 0;

  bool operator==(const Board&) const = default;
};

}  // namespace vd
