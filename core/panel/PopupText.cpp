#include "core/panel/PopupText.h"

#include <algorithm>
#include <vector>

#include "core/policy/UrlParts.h"
#include "core/text/UnicodeText.h"
#include "core/text/Utf8Text.h"

namespace vd::PopupText {
namespace {

constexpr std::string_view kDot = " \u00b7 ";
constexpr std::string_view kEllipsis = "\u2026";


// The text as one line of code points.
std::vector<char32_t> cleaned(std::string_view text) {
  std::vector<char32_t> out;
  std::size_t pos = 0;
  while (pos < text.size()) {
    const char32_t c = UnicodeText::decode(text, pos);
    if (c == '\n' || c == '\r' || c == 0x2028 || c == 0x2029 || c == 0x85) out.push_back(' ');
    else if (!isHidden(c)) out.push_back(c);
  }
  return out;
}

std::string utf8(const std::vector<char32_t>& cps, std::size_t from, std::size_t to) {
  std::string s;
  for (std::size_t i = from; i < to; ++i) UnicodeText::appendUtf8(s, cps[i]);
  return s;
}

// The start of the UTF-8 sequence holding byte `at`.
std::size_t boundary(std::string_view text, std::size_t at) {
  while (at > 0 && at < text.size() && (static_cast<unsigned char>(text[at]) & 0xc0) == 0x80) --at;
  return at;
}

}  // namespace

bool isHidden(char32_t c) {
  if (c < 0x20 || (c >= 0x7f && c < 0xa0)) return true;
  return c == 0x061c || c == 0x200e || c == 0x200f || (c >= 0x202a && c <= 0x202e) || (c >= 0x2066 && c <= 0x2069);
}

std::string oneLine(std::string_view raw, Cut cut) {
  const std::size_t half = (kMaxShown - 1) / 2;
  const std::string ellipsis(kEllipsis);
  // Enough bytes for kMaxShown code points of any width.
  const std::size_t window = 4 * kMaxShown;
  if (raw.size() <= 2 * window) {
    const std::vector<char32_t> all = cleaned(Utf8Text(raw).view());
    if (all.size() <= kMaxShown) return utf8(all, 0, all.size());
    if (cut == Cut::end) return utf8(all, 0, kMaxShown - 1) + ellipsis;
    return utf8(all, 0, half) + ellipsis + utf8(all, all.size() - half, all.size());
  }
  // A huge text is read only as far as a line can show.
  const std::vector<char32_t> head = cleaned(Utf8Text(raw.substr(0, boundary(raw, window))).view());
  if (cut == Cut::end) return utf8(head, 0, std::min(head.size(), kMaxShown - 1)) + ellipsis;
  const std::vector<char32_t> tail = cleaned(Utf8Text(raw.substr(boundary(raw, raw.size() - window))).view());
  return utf8(head, 0, std::min(head.size(), half)) + ellipsis +
         utf8(tail, tail.size() - std::min(tail.size(), half), tail.size());
}

std::string caption(const ClipRecord& clip) {
  if (clip.secret) {
    if (clip.meta == "One-time code") return "Code copied";
    if (clip.meta == "Not saved") return "Secret copied \u00b7 not saved";
    return "Secret copied";
  }
  std::string s = "Copied";
  s += kDot;
  s += displayName(clip.kind);
  if (clip.sourceName && !clip.sourceName->empty()) {
    s += kDot;
    s += oneLine(*clip.sourceName);
  }
  return s;
}

std::string mainLine(const ClipRecord& clip) {
  if (clip.secret) {
    std::string bullets;
    for (int i = 0; i < 12; ++i) bullets += "\u2022";
    return bullets;
  }
  if (clip.kind == ClipKind::image) return "Image" + std::string(kDot) + oneLine(clip.meta);
  if (clip.kind == ClipKind::file) return oneLine(clip.meta);
  return oneLine(clip.text);
}

std::optional<std::string> trackingLine(const ClipRecord& clip) {
  if (clip.kind != ClipKind::url || !clip.original) return std::nullopt;
  std::string host = "link";
  const Utf8Text original(*clip.original);
  if (const auto url = UrlParts::parse(original.view()); url && url->authority && !url->host.empty())
    host = oneLine(url->host);
  return "Tracking removed from " + host;
}

}  // namespace vd::PopupText
