#pragma once

#include <functional>
#include <optional>
#include <vector>

#include "core/panel/ScreenInfo.h"
#include "core/panel/ScreenRect.h"
#include "platform/Subscription.h"

namespace vd {

// The monitors of the desktop and the pointer over them, in X coordinates
// of logical pixels. Main thread only.
class Screens {
 public:
  virtual ~Screens() = default;

  // Every monitor, in the desktop's order; empty when there is none.
  virtual std::vector<ScreenInfo> screens() = 0;
  // Where the pointer is; nothing when the display does not say.
  virtual std::optional<ScreenPoint> pointer() = 0;

  // Called on the main thread after a monitor came, went, moved or its
  // work area changed.
  virtual Subscription subscribeChange(std::function<void()> handler) = 0;
};

}  // namespace vd
