#pragma once

#include <string>
#include <vector>

namespace vd {

// A title and tags that rules give a clip, without any model. Tags are
// lower case; a rule gives none, one or two.
struct ClipLabel {
  std::string title;
  std::vector<std::string> tags;

  bool operator==(const ClipLabel&) const = default;
};

}  // namespace vd
