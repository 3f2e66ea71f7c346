#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace vd {

// A colour in sRGB, components from 0 to 1: what a copied colour object
// becomes, and the swatch of a colour clip.
struct Color {
  double red = 0;
  double green = 0;
  double blue = 0;
  double alpha = 1;

  // "#RRGGBB", each component × 255 rounded half away from zero, upper-case.
  std::string hexString() const;
  // "rgb(R, G, B)" with the same integer components.
  std::string rgbString() const;

  // From "#RGB", "#RRGGBB" or "#RRGGBBAA" (the "#" optional at either end,
  // an alpha pair ignored); nothing for anything shorter or not hex.
  static std::optional<Color> fromHex(std::string_view text);

  bool operator==(const Color&) const = default;
};

}  // namespace vd
