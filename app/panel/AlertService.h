#pragma once

#include <functional>

#include "app/panel/Alert.h"

namespace vd {

// Shows alerts and hands back their answer later, on the main thread. The
// panel draws them as a modal card inside itself, since a window of its own
// would be activated by the window manager and take the paste target's
// place; until then DialogAlerts stands in.
class AlertService {
 public:
  virtual ~AlertService() = default;

  // Returns at once; `answered` runs exactly once.
  virtual void ask(const Alert& alert, std::function<void(AlertAnswer)> answered) = 0;
};

}  // namespace vd
