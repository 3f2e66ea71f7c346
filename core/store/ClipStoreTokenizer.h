#pragma once

#include <optional>
#include <string_view>

namespace vd {

// How the full-text index splits the search text.
enum class ClipStoreTokenizer {
  trigram,          // substring search; terms need at least 3 characters
  unicode61Prefix,  // word search, diacritics folded, prefix matching
};

inline constexpr std::string_view rawValue(ClipStoreTokenizer t) {
  return t == ClipStoreTokenizer::trigram ? "trigram" : "unicode61";
}

inline constexpr std::optional<ClipStoreTokenizer> tokenizerFromRaw(std::string_view raw) {
  if (raw == "trigram") return ClipStoreTokenizer::trigram;
  if (raw == "unicode61") return ClipStoreTokenizer::unicode61Prefix;
  return std::nullopt;
}

}  // namespace vd
