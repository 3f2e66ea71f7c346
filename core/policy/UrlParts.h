#pragma once

#include <optional>
#include <string_view>

namespace vd {

// A URL split into its RFC 3986 components without resolving or re-encoding
// anything, so that a link can be rebuilt byte for byte. The views point
// into the parsed text. Characters outside the URL alphabet (blanks, control
// characters, quotes, angle brackets and the like), or a bad percent escape
// make parsing fail; other non-ASCII characters pass, as in
// the internationalised links that browsers show.
struct UrlParts {
  std::optional<std::string_view> scheme;
  std::optional<std::string_view> authority;  // after "//", up to the path
  std::string_view userinfo;
  std::string_view host;
  std::optional<std::string_view> port;
  std::string_view path;
  std::optional<std::string_view> query;     // after "?", up to "#"
  std::optional<std::string_view> fragment;  // after "#"

  // `text` must be valid UTF-8.
  static std::optional<UrlParts> parse(std::string_view text);
};

}  // namespace vd
