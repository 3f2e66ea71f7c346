#include "core/capture/Color.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "core/crypto/Hashing.h"

namespace vd {
namespace {

int component(double v) {
  // Out-of-gamut values clamp to what two hex digits can show.
  const double scaled = std::round(std::clamp(v, 0.0, 1.0) * 255.0);
  return int(scaled);
}

}  // namespace

std::string Color::hexString() const {
  char out[8];
  std::snprintf(out, sizeof out, "#%02X%02X%02X", component(red), component(green), component(blue));
  return out;
}

std::string Color::rgbString() const {
  return "rgb(" + std::to_string(component(red)) + ", " + std::to_string(component(green)) + ", " +
         std::to_string(component(blue)) + ")";
}

std::optional<Color> Color::fromHex(std::string_view text) {
  while (!text.empty() && text.front() == '#') text.remove_prefix(1);
  while (!text.empty() && text.back() == '#') text.remove_suffix(1);
  std::string digits(text);
  if (digits.size() == 3) digits = {digits[0], digits[0], digits[1], digits[1], digits[2], digits[2]};
  if (digits.size() < 6) return std::nullopt;
  unsigned value = 0;
  for (int i = 0; i < 6; ++i) {
    const int d = Hashing::hexDigit(digits[i]);
    if (d < 0) return std::nullopt;
    value = value * 16 + unsigned(d);
  }
  return Color{((value >> 16) & 0xFF) / 255.0, ((value >> 8) & 0xFF) / 255.0, (value & 0xFF) / 255.0, 1.0};
}

}  // namespace vd
