#include "core/panel/PanelPlacement.h"

#include <algorithm>
#include <cmath>

namespace vd::PanelPlacement {

std::optional<std::size_t> screenForPointer(const std::vector<ScreenInfo>& screens, ScreenPoint pointer) {
  for (std::size_t i = 0; i < screens.size(); ++i)
    if (screens[i].frame.contains(pointer)) return i;
  for (std::size_t i = 0; i < screens.size(); ++i)
    if (screens[i].main) return i;
  if (screens.empty()) return std::nullopt;
  return 0;
}

Placement place(const ScreenInfo& screen, std::string_view dropFrom, ScreenPoint pointer) {
  const ScreenRect& f = screen.frame;
  const ScreenRect& v = screen.visible;
  NotchGeometry geo = NotchGeometry::of(screen);
  if (!(dropFrom == "notch" && geo.notchWidth > 0)) {
    geo.bandHeight = std::max(24.0, v.top() - f.top());
    geo.centerX = f.midX();
    geo.notchWidth = 0;
  }
  Placement p{geo, {}};
  // std::round takes halves away from zero.
  if (dropFrom == "cursor") {
    // The window's top 24 px above the pointer, which sits just inside the
    // left end of the open surface; kept 8 px inside the screen, and never
    // above the work area, those bounds winning.
    double x = pointer.x - 40;
    double y = pointer.y - 24;
    x = std::max(x, f.left() + 8);
    y = std::min(y, f.bottom() - 8 - kWindowSize.height);
    x = std::min(x, f.right() - kWindowSize.width - 8);
    y = std::max(y, v.top());
    p.origin = {std::round(x), std::round(y)};
  } else {
    const double top = geo.notchWidth > 0 ? f.top() : f.top() + geo.bandHeight;
    p.origin = {std::round(geo.centerX - kWindowSize.width / 2), top};
  }
  return p;
}

ScreenSize notchSize(const NotchGeometry& geo) {
  return {std::max(150.0, geo.notchWidth), std::max(24.0, geo.bandHeight)};
}

ScreenSize openSize(const NotchGeometry& geo) {
  return {kOpenWidth, geo.notchWidth > 0 ? kOpenHeightNotch : kOpenHeight};
}

std::vector<ScreenRect> coveredRects(const ScreenRect& windowFrame, ScreenSize surface,
                                     const std::vector<ScreenRect>& layers) {
  std::vector<ScreenRect> out;
  out.reserve(1 + layers.size());
  out.push_back({windowFrame.midX() - surface.width / 2, windowFrame.top(), surface.width, surface.height});
  out.insert(out.end(), layers.begin(), layers.end());
  return out;
}

}  // namespace vd::PanelPlacement
