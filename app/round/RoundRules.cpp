#include "app/round/RoundRules.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "core/text/RelativeAge.h"
#include "core/text/Graphemes.h"
#include "core/text/UnicodeText.h"

namespace vd::RoundRules {
namespace {

constexpr double kPi = std::numbers::pi;

// Keysyms of the keys the menu answers.
constexpr std::uint32_t kEscape = 0xff1b, kTab = 0xff09, kLeftTab = 0xfe20;
constexpr std::uint32_t kDigit0 = 0x30, kKeypad0 = 0xffb0;

// The first `n` user-perceived characters of a text.
std::string firstCharacters(std::string_view text, std::size_t n) {
  Graphemes g(text);
  std::size_t pos = 0;
  for (std::size_t i = 0; i < n; ++i) {
    const std::size_t next = g.after(pos);
    if (next == Graphemes::npos) return std::string(text);
    pos = next;
  }
  return std::string(text.substr(0, pos));
}

}  // namespace

std::optional<int> sector(double dx, double dy) {
  const double r = std::hypot(dx, dy);
  if (r < kDeadZone || r > kRingOuter) return std::nullopt;
  double a = std::atan2(dx, dy);
  if (a < 0) a += 2 * kPi;
  // A point computed to lie on a boundary may come out a hair short of it.
  const int s = int(std::floor((a + kPi / 8) / (kPi / 4) + 1e-9));
  return s % 8;
}

std::optional<ScreenInfo> screenFor(const std::optional<ScreenPoint>& pointer, const std::vector<ScreenInfo>& screens) {
  if (pointer)
    for (const ScreenInfo& s : screens)
      if (s.frame.contains(*pointer)) return s;
  for (const ScreenInfo& s : screens)
    if (s.main) return s;
  return std::nullopt;
}

ScreenPoint centre(ScreenPoint p, const ScreenRect& s) {
  return {std::min(s.right() - kHalf, std::max(p.x, s.left() + kHalf)),
          std::max(s.top() + kTopMargin, std::min(p.y, s.bottom() - kHalf))};
}

ScreenRect frame(ScreenPoint c) { return {c.x - kHalf, c.y - kHalf, kWindow, kWindow}; }

ScreenRect inside(const ScreenRect& f) {
  const double inset = (kWindow - kDisc) / 2;
  return {f.x + inset, f.y + inset, f.width - 2 * inset, f.height - 2 * inset};
}

KeyAction key(const KeyPress& press) {
  if (press.keysym == kEscape) return {KeyAction::Kind::close, 0};
  if (press.keysym == kTab || press.keysym == kLeftTab) return {KeyAction::Kind::nextTab, 0};
  for (std::uint32_t base : {kDigit0, kKeypad0})
    if (press.keysym >= base + 1 && press.keysym <= base + 8) return {KeyAction::Kind::choose, int(press.keysym - base) - 1};
  return {};
}

std::string title(const ClipRecord& c) {
  if (c.secret) return "Secret";
  if (c.kind == ClipKind::file) return c.meta;
  if (c.kind == ClipKind::image) return "Image";
  // A long clip is cut before it is copied; a break that joined its CR
  // becomes two characters, hence the one spare.
  const std::string head =
      firstCharacters(UnicodeText::trim(c.text, &UnicodeText::isWhiteOrLineBreak), 61);
  std::string flat = head;
  std::replace(flat.begin(), flat.end(), '\n', ' ');
  return firstCharacters(flat, 60);
}

std::string meta(const ClipRecord& c, Date now) {
  if (c.secret) return "Hidden";
  std::string out(displayName(c.kind));
  if (c.sourceName && !c.sourceName->empty()) out += " · " + *c.sourceName;
  out += " · " + relativeAge(c.created, now);
  return out;
}

std::string symbol(const ClipRecord& c) {
  if (c.secret) return "lock.fill";
  switch (c.kind) {
    case ClipKind::text: return "text.alignleft";
    case ClipKind::richText: return "textformat";
    case ClipKind::image: return "photo";
    case ClipKind::file: return "doc";
    case ClipKind::color: return "eyedropper.halffull";
    case ClipKind::url: return "link";
    case ClipKind::code: return "chevron.left.forwardslash.chevron.right";
    case ClipKind::json: return "curlybraces";
  }
  return "text.alignleft";
}

std::string kindTint(ClipKind k) {
  switch (k) {
    case ClipKind::text:
    case ClipKind::richText: return "#80828c";  // sRGB 0.5, 0.51, 0.55
    case ClipKind::image: return "pink";
    case ClipKind::file: return "orange";
    case ClipKind::color: return "teal";
    case ClipKind::url: return "blue";
    case ClipKind::code:
    case ClipKind::json: return "indigo";
  }
  return "#80828c";
}

std::string tint(const ClipRecord& c) { return c.secret ? "red" : kindTint(c.kind); }

std::vector<RoundItem> clipItems(const std::vector<ClipRecord>& clips, Date now) {
  std::vector<RoundItem> out;
  for (const ClipRecord& c : clips) {
    if (int(out.size()) == kMaxItems) break;
    out.push_back({int(out.size()), title(c), meta(c, now), symbol(c), tint(c), c, std::nullopt});
  }
  return out;
}

std::vector<RoundItem> snippetItems(const std::vector<Snippet>& snippets) {
  std::vector<RoundItem> out;
  for (const Snippet& s : snippets) {
    if (int(out.size()) == kMaxItems) break;
    out.push_back({int(out.size()), s.title, "Snippet", "text.badge.plus", "purple", std::nullopt, s});
  }
  return out;
}

}  // namespace vd::RoundRules
