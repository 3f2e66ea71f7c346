#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

namespace vd {

// What a clip holds. The raw value is what the database stores and what the
// fingerprint contains, so the numbers never change.
enum class ClipKind : int {
  text = 0,
  richText = 1,
  image = 2,
  file = 3,
  color = 4,
  url = 5,
  code = 6,
  json = 7,
};

inline constexpr std::array<ClipKind, 8> allClipKinds = {
    ClipKind::text, ClipKind::richText, ClipKind::image, ClipKind::file,
    ClipKind::color, ClipKind::url, ClipKind::code, ClipKind::json};

inline constexpr int rawValue(ClipKind k) { return static_cast<int>(k); }

// The kind for 0..7, nothing for any other number.
inline constexpr std::optional<ClipKind> clipKindFromRaw(std::int64_t raw) {
  if (raw < 0 || raw > 7) return std::nullopt;
  return static_cast<ClipKind>(raw);
}

// The name the user sees for a kind.
inline constexpr std::string_view displayName(ClipKind k) {
  constexpr std::array<std::string_view, 8> names = {
      "Text", "Rich text", "Image", "File", "Color", "Link", "Code", "JSON"};
  return names[static_cast<std::size_t>(k)];
}

}  // namespace vd
