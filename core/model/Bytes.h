#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

namespace vd {

// Raw binary data: thumbnails, blob payloads, keys.
using Bytes = std::vector<std::uint8_t>;

inline Bytes bytesOf(std::string_view s) { return Bytes(s.begin(), s.end()); }
inline std::string_view viewOf(const Bytes& b) {
  return {reinterpret_cast<const char*>(b.data()), b.size()};
}

}  // namespace vd
