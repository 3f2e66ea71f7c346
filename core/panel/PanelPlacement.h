#pragma once

#include <cstddef>
#include <optional>
#include <string_view>
#include <vector>

#include "core/panel/NotchGeometry.h"
#include "core/panel/ScreenInfo.h"
#include "core/panel/ScreenRect.h"

namespace vd {

// Where the notch panel's window goes and how large its visible surface
// is. The window never changes size; the surface inside it grows from the
// collapsed notch to the open panel.
namespace PanelPlacement {

inline constexpr ScreenSize kWindowSize{1184, 632};
inline constexpr double kOpenWidth = 1112;
inline constexpr double kOpenHeightNotch = 596;
inline constexpr double kOpenHeight = 558;

// The window's place and the geometry it was placed by.
struct Placement {
  NotchGeometry geo;
  ScreenPoint origin;  // the window's top-left corner

  ScreenRect frame() const { return {origin.x, origin.y, kWindowSize.width, kWindowSize.height}; }
  bool operator==(const Placement&) const = default;
};

// The screen under the pointer: the first whose frame holds it, else the
// main one, else the first; nothing without screens.
std::optional<std::size_t> screenForPointer(const std::vector<ScreenInfo>& screens, ScreenPoint pointer);

// "notch" hangs from the notch where there is one and otherwise like "top";
// "top" from the top centre under the desktop's top panel; "cursor" just
// above the pointer. Any other text is "top".
Placement place(const ScreenInfo& screen, std::string_view dropFrom, ScreenPoint pointer);

// The surface of the closed panel, from which the open one grows.
ScreenSize notchSize(const NotchGeometry& geo);
// The surface of the open panel.
ScreenSize openSize(const NotchGeometry& geo);

// What counts as the panel for a click: the visible surface, hanging from
// the window's top edge and centred on it, then the frames of the panel's
// modal layers and other windows in order.
std::vector<ScreenRect> coveredRects(const ScreenRect& windowFrame, ScreenSize surface,
                                     const std::vector<ScreenRect>& layers = {});

}  // namespace PanelPlacement
}  // namespace vd
