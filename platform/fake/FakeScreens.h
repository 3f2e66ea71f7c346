#pragma once

#include <optional>
#include <vector>

#include "platform/Screens.h"
#include "platform/Subscribers.h"

namespace vd {

// Monitors set by hand; change() tells the subscribers like the desktop
// would.
class FakeScreens final : public Screens {
 public:
  std::vector<ScreenInfo> list;
  std::optional<ScreenPoint> at = ScreenPoint{100, 100};
  int pointerReads = 0;

  void change() { changed_(); }

  std::vector<ScreenInfo> screens() override { return list; }
  std::optional<ScreenPoint> pointer() override {
    ++pointerReads;
    return at;
  }
  Subscription subscribeChange(std::function<void()> handler) override { return changed_.add(std::move(handler)); }

 private:
  Subscribers<> changed_;
};

}  // namespace vd
