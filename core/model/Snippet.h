#pragma once

#include <cstdint>
#include <string>

namespace vd {

// A typed abbreviation and the text it expands to.
struct Snippet {
  std::int64_t id = 0;  // 0: not stored yet
  std::string trigger;  // unique among snippets
  std::string title;
  std::string body;  // may hold template placeholders

  bool operator==(const Snippet&) const = default;
};

}  // namespace vd
