#pragma once

#include <vector>

#include "core/panel/DismissEvent.h"
#include "core/panel/PanelRole.h"
#include "core/panel/ScreenRect.h"

namespace vd {

// Whether a floating surface closes on an event: a click anywhere but on
// the surface, Esc and a desktop change close every surface; another
// application in front and a lost keyboard close all but the post-copy
// pop-up, which never had the keyboard to begin with.
struct DismissPolicy {
  PanelRole role = PanelRole::window;
  // Where a click counts as one on the surface.
  std::vector<ScreenRect> inside;

  bool shouldClose(const DismissEvent& event) const;

  bool operator==(const DismissPolicy&) const = default;
};

}  // namespace vd
