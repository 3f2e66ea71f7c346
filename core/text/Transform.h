#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace vd {

// One entry of the text-transform catalogue: what the Tools menu lists and
// runs. `apply` gives nothing when the text is not valid input for it; it is
// pure and may run on any thread.
struct Transform {
  std::string id;
  std::string title;
  std::string group;
  std::function<std::optional<std::string>(std::string_view)> apply;

  bool operator==(const Transform& other) const { return id == other.id; }
};

}  // namespace vd
