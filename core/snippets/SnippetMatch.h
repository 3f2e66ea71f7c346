#pragma once

#include <cstddef>
#include <string>

namespace vd {

// A trigger the user typed as a whole word, and the boundary that ended it.
struct SnippetMatch {
  std::string trigger;     // as typed
  std::string terminator;  // the boundary's text

  // Characters to delete to take back what the user typed.
  std::size_t deleteCount() const;

  bool operator==(const SnippetMatch&) const = default;
};

}  // namespace vd
