#pragma once

#include "core/panel/ScreenInfo.h"
#include "core/panel/ScreenRect.h"

namespace vd {

// Where on a screen the panel hangs: the band at the top it starts under
// (the notch, or the desktop's top panel), the notch's width (0 for none)
// and the centre line.
struct NotchGeometry {
  ScreenRect screenFrame;
  double bandHeight = 32;
  double notchWidth = 186;
  double centerX = 0;

  static NotchGeometry of(const ScreenInfo& screen);

  bool operator==(const NotchGeometry&) const = default;
};

}  // namespace vd
