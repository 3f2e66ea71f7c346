#pragma once

#include "platform/EventMonitors.h"
#include "platform/HandlerList.h"
#include "platform/Subscribers.h"

namespace vd {

// Clicks and keys told by hand. A click on one of our windows reaches the
// global and the local subscribers, as on X11.
class FakeEventMonitors final : public EventMonitors {
 public:
  bool globalKeys = true;
  bool globalClicks = true;
  bool pointerMotion = true;

  void clickElsewhere(ScreenPoint p) { global_(p); }
  void clickOurs(ScreenPoint p) {
    global_(p);
    local_(p);
  }
  // Whether a local subscriber took the key.
  bool keyOurs(const KeyPress& k) {
    bool taken = false;
    localKeys_.forEach([&](const LocalKey& h) { taken = taken || h(k); });
    return taken;
  }
  void keyElsewhere(const KeyPress& k) { globalKeys_(k); }
  void screenSaverOn() { saver_(); }
  void pointerMoved() { motion_(); }

  Subscription subscribeGlobalClicks(Click h) override { return globalClicks ? global_.add(std::move(h)) : Subscription(); }
  Subscription subscribeLocalClicks(Click h) override { return local_.add(std::move(h)); }
  Subscription subscribeLocalKeys(LocalKey h) override { return localKeys_.add(std::move(h)); }
  Subscription subscribeGlobalKeys(GlobalKey h) override {
    return globalKeys ? globalKeys_.add(std::move(h)) : Subscription();
  }
  Subscription subscribeScreenSaver(std::function<void()> h) override { return saver_.add(std::move(h)); }
  Subscription subscribePointerMotion(std::function<void()> h) override {
    return pointerMotion ? motion_.add(std::move(h)) : Subscription();
  }
  bool canWatchGlobalKeys() override { return globalKeys; }

  bool anyWatching() const {
    return !global_.empty() || !local_.empty() || !localKeys_.empty() || !globalKeys_.empty() || !motion_.empty();
  }

 private:
  Subscribers<ScreenPoint> global_, local_;
  Subscribers<const KeyPress&> globalKeys_;
  HandlerList<LocalKey> localKeys_;
  Subscribers<> saver_;
  Subscribers<> motion_;
};

}  // namespace vd
