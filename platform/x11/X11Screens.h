#pragma once

#include <QObject>

class QScreen;

#include "platform/Screens.h"
#include "platform/Subscribers.h"

namespace vd {

// The monitors as Qt sees them (RandR monitors, so one wide screen split by
// `xrandr --setmonitor` is two) with their work areas from _NET_WORKAREA,
// and the pointer from the X server itself. Needs a QGuiApplication on
// xcb; main thread only.
class X11Screens final : public Screens {
 public:
  X11Screens();
  ~X11Screens() override;
  X11Screens(const X11Screens&) = delete;
  X11Screens& operator=(const X11Screens&) = delete;

  std::vector<ScreenInfo> screens() override;
  std::optional<ScreenPoint> pointer() override;
  Subscription subscribeChange(std::function<void()> handler) override { return changed_.add(std::move(handler)); }

 private:
  void watch(QScreen* screen);

  QObject context_;
  Subscribers<> changed_;
};

}  // namespace vd
