#pragma once

#include <functional>

#include "platform/Subscription.h"

namespace vd {

// How the desktop wants windows drawn: whether a compositor blends them
// (transparent pixels show what is behind only with one), and the
// accessibility settings for motion and transparency. Main thread only.
class DisplayPrefs {
 public:
  virtual ~DisplayPrefs() = default;

  virtual bool compositing() = 0;
  virtual bool reduceMotion() = 0;
  virtual bool reduceTransparency() = 0;

  // Called on the main thread after any of the three changed.
  virtual Subscription subscribeChange(std::function<void()> handler) = 0;
};

}  // namespace vd
