#pragma once

#include <optional>
#include <string>

#include "core/panel/ScreenRect.h"

namespace vd {

// One monitor as the placement needs it. A Linux monitor has no camera
// housing, so the top inset and the areas beside a notch are absent there;
// they exist so the notch rules can be exercised.
struct ScreenInfo {
  std::string name;
  ScreenRect frame;
  // The frame less the desktop's panels and docks (the work area).
  ScreenRect visible;
  // Height of the band over the camera housing; 0 without one.
  double topInset = 0;
  // The free areas left and right of the housing, when there is one.
  std::optional<ScreenRect> auxiliaryTopLeft;
  std::optional<ScreenRect> auxiliaryTopRight;
  // The desktop's main (primary) monitor.
  bool main = false;

  bool operator==(const ScreenInfo&) const = default;
};

}  // namespace vd
