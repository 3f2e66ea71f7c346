#include "core/panel/DismissPolicy.h"

namespace vd {

bool DismissPolicy::shouldClose(const DismissEvent& event) const {
  switch (event.kind) {
    case DismissEvent::Kind::mouseDown:
      for (const ScreenRect& r : inside)
        if (r.contains(event.at)) return false;
      return true;
    case DismissEvent::Kind::escape:
    case DismissEvent::Kind::spaceChanged:
      return true;
    case DismissEvent::Kind::otherAppActivated:
    case DismissEvent::Kind::lostKey:
      return role != PanelRole::popup;
  }
  return false;
}

}  // namespace vd
