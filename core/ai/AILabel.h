#pragma once

#include <string>
#include <vector>

namespace vd {

// A title and at most three tags a model suggested for a clip.
struct AILabel {
  std::string title;
  std::vector<std::string> tags;

  bool operator==(const AILabel&) const = default;
};

}  // namespace vd
