#pragma once

#include <string>
#include <vector>

namespace vd {

// A web link with its tracking parameters taken out.
struct LinkCleaning {
  std::string cleaned;
  // Names of the removed query parameters as written, in link order; a name
  // that occurs twice is listed twice.
  std::vector<std::string> removed;
  std::string original;  // the link as copied, trimmed

  friend bool operator==(const LinkCleaning&, const LinkCleaning&) = default;
};

}  // namespace vd
