// The pointer's motion as the real server tells it: a device moving it
// anywhere, and a warp (which raw events never see) onto one of our windows.
#include <gtest/gtest.h>

#include <QRasterWindow>

#include "platform/x11/X11EventMonitors.h"
#include "support/X11Clients.h"

namespace vd {
namespace {

using test::spinFor;

TEST(X11EventMonitors, PointerMotionFromADeviceAnywhereAndFromAWarpOntoOurWindow) {
  X11EventMonitors monitors;
  ASSERT_TRUE(monitors.rawEvents());
  ASSERT_TRUE(test::run("xdotool", {"mousemove", "40", "40"}));
  int told = 0;
  Subscription motion = monitors.subscribePointerMotion([&] { ++told; });
  ASSERT_TRUE(motion);

  // XTEST moves the pointer as a device does, over the bare root.
  ASSERT_TRUE(spinFor([&] {
    test::run("xdotool", {"mousemove_relative", "3", "2"});
    return told > 0;
  }));

  // A warp onto our own window is told by the window's own events.
  QRasterWindow window;
  window.setGeometry(300, 300, 200, 200);
  window.show();
  ASSERT_TRUE(spinFor([&] { return window.isExposed(); }));
  const QPoint middle = window.mapToGlobal(QPoint(100, 100));
  told = 0;
  ASSERT_TRUE(spinFor([&] {
    test::run("xdotool", {"mousemove", QString::number(middle.x()), QString::number(middle.y())});
    return told > 0;
  }));
}

}  // namespace
}  // namespace vd
