#pragma once

#include <cstddef>
#include <string>

namespace vd {

// One link found in a text: its byte range in the UTF-8 text and its scheme
// in lower case ("http" for a bare host, "mailto" for an e-mail address).
struct LinkMatch {
  std::size_t start = 0;
  std::size_t end = 0;
  std::string scheme;

  bool operator==(const LinkMatch&) const = default;
};

}  // namespace vd
