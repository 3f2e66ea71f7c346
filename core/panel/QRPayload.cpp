#include "core/panel/QRPayload.h"

#include "core/panel/PopupText.h"
#include "core/policy/TextSniffer.h"
#include "core/policy/UrlParts.h"
#include "core/text/UnicodeText.h"

namespace vd::QRPayload {
namespace {

std::string_view trimmed(std::string_view payload) {
  return UnicodeText::trim(payload, UnicodeText::isWhiteOrLineBreak);
}

}  // namespace

bool isLink(std::string_view payload) { return TextSniffer::isURL(payload); }

std::optional<std::string> openable(std::string_view payload) {
  if (!UnicodeText::isValidUtf8(payload)) return std::nullopt;
  const std::string_view t = trimmed(payload);
  // The parser refuses blanks, controls, quotes and bad escapes anywhere.
  const auto url = UrlParts::parse(t);
  if (!url || !url->scheme) return std::nullopt;
  const std::string scheme = UnicodeText::lower(*url->scheme);
  const bool web = (scheme == "http" || scheme == "https") && url->authority && !url->host.empty();
  const bool mail = scheme == "mailto" && !url->authority && !url->path.empty();
  if (!web && !mail) return std::nullopt;
  // Nothing the user could not see on the card.
  for (std::size_t pos = 0; pos < t.size();)
    if (PopupText::isHidden(UnicodeText::decode(t, pos))) return std::nullopt;
  return std::string(t);
}

Shown shown(std::string_view payload) {
  if (isLink(payload)) {
    const std::string_view t = trimmed(payload);
    if (const auto url = UrlParts::parse(t); url && url->authority && !url->host.empty()) {
      // The host's own place in the text, not its first look-alike.
      const std::size_t at = std::size_t(url->host.data() - t.data());
      return {PopupText::oneLine(t.substr(0, at)), PopupText::oneLine(url->host),
              PopupText::oneLine(t.substr(at + url->host.size()), PopupText::Cut::middle)};
    }
  }
  return {PopupText::oneLine(payload, PopupText::Cut::middle), "", ""};
}

std::string heading(std::string_view payload) {
  return isLink(payload) ? "QR code found. Not opened." : "QR code found";
}

std::string copyTitle(std::string_view payload) { return isLink(payload) ? "Copy link" : "Copy text"; }

}  // namespace vd::QRPayload
