#pragma once

#include <functional>

#include "core/panel/ScreenRect.h"
#include "platform/KeyPress.h"
#include "platform/Subscription.h"

namespace vd {

// Watching the mouse and keyboard beyond one view: clicks anywhere on the
// desktop, clicks and keys in this application's own windows, and keys in
// other applications (seen, never taken). Handlers run on the main thread,
// never inside the call that subscribed. Main thread only.
class EventMonitors {
 public:
  using Click = std::function<void(ScreenPoint)>;
  // Answers true to take the key: it then reaches no view.
  using LocalKey = std::function<bool(const KeyPress&)>;
  using GlobalKey = std::function<void(const KeyPress&)>;

  virtual ~EventMonitors() = default;

  // A primary, middle, secondary or extra button going down anywhere (the
  // scroll wheel's buttons are no clicks), at the pointer's place. Nothing
  // is subscribed (the subscription is empty) when the desktop cannot tell.
  virtual Subscription subscribeGlobalClicks(Click handler) = 0;
  // The same in a window of this application, at the click's place.
  virtual Subscription subscribeLocalClicks(Click handler) = 0;
  // Keys going down in a window of this application, before its views.
  virtual Subscription subscribeLocalKeys(LocalKey handler) = 0;
  // Keys going down anywhere; empty when the desktop cannot tell.
  virtual Subscription subscribeGlobalKeys(GlobalKey handler) = 0;
  // The pointer moving: anywhere when a device moves it, and over this
  // application's windows however it moves (a warp by another client
  // elsewhere is not seen). Told without the place: Screens has it. Bursts
  // may come as one call. Empty when the desktop cannot tell.
  virtual Subscription subscribePointerMotion(std::function<void()> handler) = 0;

  // The screen saver coming on: a screen locker is about to want the
  // keyboard. Empty when the display has no screen-saver extension.
  virtual Subscription subscribeScreenSaver(std::function<void()> handler) = 0;

  // Whether keys elsewhere can be watched (the listen-event preflight,
  // which never asks the user).
  virtual bool canWatchGlobalKeys() = 0;
};

}  // namespace vd
