#pragma once

#include <array>
#include <optional>
#include <string_view>

namespace vd {

// How the rewrite action rewrites. The Rewrite menu lists the styles in
// this order, each raw value with its first letter capitalised.
enum class RewriteStyle { shorter, friendlier, formal, simpler };

inline constexpr std::array<RewriteStyle, 4> allRewriteStyles = {
    RewriteStyle::shorter, RewriteStyle::friendlier, RewriteStyle::formal, RewriteStyle::simpler};

inline constexpr std::string_view rawValue(RewriteStyle s) {
  constexpr std::array<std::string_view, 4> names = {"shorter", "friendlier", "formal", "simpler"};
  return names[static_cast<std::size_t>(s)];
}

// Exactly one of the raw values, case-sensitively.
inline constexpr std::optional<RewriteStyle> rewriteStyleFrom(std::string_view raw) {
  for (RewriteStyle s : allRewriteStyles) {
    if (rawValue(s) == raw) return s;
  }
  return std::nullopt;
}

}  // namespace vd
