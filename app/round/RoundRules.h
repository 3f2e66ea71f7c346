#pragma once

#include <optional>
#include <string>
#include <vector>

#include "app/round/RoundItem.h"
#include "core/model/ClipKind.h"
#include "core/model/Date.h"
#include "core/panel/ScreenInfo.h"
#include "core/panel/ScreenRect.h"
#include "platform/KeyPress.h"

namespace vd {

// The round menu's geometry, keys and chips as plain rules. Coordinates are
// X's: y grows downward.
namespace RoundRules {

inline constexpr double kWindow = 396;      // the window's side
inline constexpr double kHalf = kWindow / 2;
inline constexpr double kTopMargin = 228;   // from the screen's top to the centre
inline constexpr double kDisc = 284;        // the disc's diameter
inline constexpr double kDeadZone = 46;     // nearer than this to the centre hovers nothing
inline constexpr double kRingOuter = 178;   // farther than this neither
inline constexpr double kRingRadius = 101;  // where the chips sit
inline constexpr double kChip = 46;
inline constexpr int kMaxItems = 8;
inline constexpr double kHoldThreshold = 0.28;
inline constexpr double kPasteDelay = 0.05;
inline constexpr double kFade = 0.08;
inline constexpr double kTrack = 1.0 / 60;
// How often the pointer is looked at while motion events tell when it
// moves: only a warp by another client outside our windows goes untold.
inline constexpr double kTrackUntold = 0.25;
inline constexpr double kDiagnosticAfter = 0.4;

// The ring sector (0 at the top, clockwise) of a point `dx` to the right of
// the centre and `dy` above it; nothing in the dead zone or beyond the ring.
// A point on a boundary belongs to the next sector clockwise.
std::optional<int> sector(double dx, double dy);

// The screen a menu opened at `pointer` shows on: the first that holds it,
// else the main one; nothing when there is neither.
std::optional<ScreenInfo> screenFor(const std::optional<ScreenPoint>& pointer,
                                    const std::vector<ScreenInfo>& screens);

// The ring's centre for the pointer on a screen: the whole window stays on
// it, with the centre at least 228 px below its top.
ScreenPoint centre(ScreenPoint pointer, const ScreenRect& screen);

// The window around a centre, and the square inside it whose clicks do not
// close the menu.
ScreenRect frame(ScreenPoint centre);
ScreenRect inside(const ScreenRect& frame);

// What a key does in the open menu.
struct KeyAction {
  enum class Kind { none, close, nextTab, choose };
  Kind kind = Kind::none;
  int id = 0;  // choose: the chip's id

  bool operator==(const KeyAction&) const = default;
};
// Esc and Tab with any modifiers, and the digits 1 to 8 of the main row or
// the keypad as the key reads at its Shift level, whatever else is held.
KeyAction key(const KeyPress& press);

// The parts of a clip's chip.
std::string title(const ClipRecord& clip);
std::string meta(const ClipRecord& clip, Date now);
std::string symbol(const ClipRecord& clip);
std::string tint(const ClipRecord& clip);
// A clip chip's tint by kind alone.
std::string kindTint(ClipKind kind);

std::vector<RoundItem> clipItems(const std::vector<ClipRecord>& clips, Date now);
std::vector<RoundItem> snippetItems(const std::vector<Snippet>& snippets);

}  // namespace RoundRules
}  // namespace vd
