#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace vd {

// The symbol names the views use, drawn as glyphs of the Material Design
// Icons font. The font has one weight, so "semibold" is the plain glyph.
namespace Symbols {

struct Glyph {
  std::string_view icon;  // the font's own name for it
  char32_t codepoint;
};

// Drawn for a name the table lacks: a circled question mark.
inline constexpr char32_t placeholder = 0xF625;

// Where Debian installs the font.
inline constexpr const char* fontFile =
    "/usr/share/fonts/truetype/materialdesignicons-webfont/materialdesignicons-webfont.ttf";

const std::map<std::string, Glyph, std::less<>>& table();
std::optional<Glyph> glyph(std::string_view name);

}  // namespace Symbols
}  // namespace vd
