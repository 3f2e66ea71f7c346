#pragma once

#include <optional>
#include <string>
#include <string_view>

// What the QR result shows and offers for a payload. A QR code is outside
// input: only an http, https or mailto link is ever offered to open, and
// what opens is exactly the trimmed payload the user saw.
namespace vd::QRPayload {

// A link by the text sniffer's rule (http, https and ftp with a host,
// mailto).
bool isLink(std::string_view payload);

// The URL "Open in browser" may hand to the desktop: the payload without
// blanks and line breaks at its ends, when that parses as a URL with the
// scheme http or https and a host, or mailto with an address. None for
// everything else, which is only copied.
std::optional<std::string> openable(std::string_view payload);

// The payload as one line: a link with a host in three parts, what stands
// before the host (the scheme, "//", a user part), the host, and the rest;
// anything else whole in `before`, with `host` and `after` empty.
struct Shown {
  std::string before, host, after;
  bool operator==(const Shown&) const = default;
};
Shown shown(std::string_view payload);

// "QR code found. Not opened." for a link, else "QR code found".
std::string heading(std::string_view payload);
// "Copy link" or "Copy text".
std::string copyTitle(std::string_view payload);

}  // namespace vd::QRPayload
