#pragma once

#include <cstdint>
#include <string>

namespace vd {

// One prompt for one model call. The caller has already wrapped the clip
// text into `user`.
struct AIRequest {
  std::string system;
  std::string user;
  // The most tokens wanted in the reply; an engine may raise it for its own
  // needs (a thinking model spends some before it answers).
  std::int64_t maxTokens = 0;
  double temperature = 0;

  bool operator==(const AIRequest&) const = default;
};

}  // namespace vd
