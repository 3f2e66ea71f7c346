#include "core/archive/Base64.h"

#include <array>
#include <cstdint>

namespace vd::Base64 {
namespace {

constexpr char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

const std::array<int, 256>& values() {
  static const std::array<int, 256> table = [] {
    std::array<int, 256> t{};
    t.fill(-1);
    for (int i = 0; i < 64; ++i) t[static_cast<unsigned char>(alphabet[i])] = i;
    return t;
  }();
  return table;
}

// The number of padding characters, or -1 when the text is not strict
// Base64.
int check(std::string_view s) {
  if (s.size() % 4 != 0) return -1;
  if (s.empty()) return 0;
  const auto& v = values();
  int pad = 0;
  if (s[s.size() - 1] == '=') ++pad;
  if (s[s.size() - 2] == '=') ++pad;
  if (pad == 1 && s[s.size() - 2] == '=') return -1;
  for (std::size_t i = 0; i < s.size() - pad; ++i)
    if (v[static_cast<unsigned char>(s[i])] < 0) return -1;
  return pad;
}

}  // namespace

std::string encode(const Bytes& data) {
  std::string out;
  out.reserve((data.size() + 2) / 3 * 4);
  std::size_t i = 0;
  for (; i + 3 <= data.size(); i += 3) {
    const std::uint32_t n = (data[i] << 16) | (data[i + 1] << 8) | data[i + 2];
    out += alphabet[n >> 18];
    out += alphabet[(n >> 12) & 63];
    out += alphabet[(n >> 6) & 63];
    out += alphabet[n & 63];
  }
  if (i + 1 == data.size()) {
    const std::uint32_t n = data[i] << 16;
    out += alphabet[n >> 18];
    out += alphabet[(n >> 12) & 63];
    out += "==";
  } else if (i + 2 == data.size()) {
    const std::uint32_t n = (data[i] << 16) | (data[i + 1] << 8);
    out += alphabet[n >> 18];
    out += alphabet[(n >> 12) & 63];
    out += alphabet[(n >> 6) & 63];
    out += '=';
  }
  return out;
}

bool isStrict(std::string_view text) { return check(text) >= 0; }

std::optional<Bytes> decode(std::string_view s) {
  const int pad = check(s);
  if (pad < 0) return std::nullopt;
  const auto& v = values();
  Bytes out;
  out.reserve(s.size() / 4 * 3);
  for (std::size_t i = 0; i < s.size(); i += 4) {
    std::uint32_t n = 0;
    for (int k = 0; k < 4; ++k) {
      const char c = s[i + k];
      n = (n << 6) | static_cast<std::uint32_t>(c == '=' ? 0 : v[static_cast<unsigned char>(c)]);
    }
    out.push_back(static_cast<std::uint8_t>(n >> 16));
    const bool lastGroup = i + 4 == s.size();
    if (!lastGroup || pad < 2) out.push_back(static_cast<std::uint8_t>((n >> 8) & 0xFF));
    if (!lastGroup || pad < 1) out.push_back(static_cast<std::uint8_t>(n & 0xFF));
  }
  return out;
}

}  // namespace vd::Base64
