#pragma once

#include "platform/DisplayPrefs.h"
#include "platform/Subscribers.h"

namespace vd {

// Display settings set by hand; change() tells the subscribers.
class FakeDisplayPrefs final : public DisplayPrefs {
 public:
  bool compositor = false;
  bool motion = false;        // Reduce Motion
  bool transparency = false;  // Reduce Transparency

  void change() { changed_(); }

  bool compositing() override { return compositor; }
  bool reduceMotion() override { return motion; }
  bool reduceTransparency() override { return transparency; }
  Subscription subscribeChange(std::function<void()> h) override { return changed_.add(std::move(h)); }

 private:
  Subscribers<> changed_;
};

}  // namespace vd
