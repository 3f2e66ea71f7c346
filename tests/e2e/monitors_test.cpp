// Where the real vandrel's panel drops on a desktop of two monitors (one
// wide X screen that RandR splits in two, as a laptop beside a monitor
// looks to a client), under a dock that reserves the top, and what it does
// when its monitor goes away while it is open.
#include <gtest/gtest.h>

#include "Desktop.h"
#include "OwnDisplay.h"

namespace vd {
namespace {

using test::panelWindow;
using test::spinFor;
using test::xdotool;

bool isOpen() { return panelWindow().viewable; }

// Opens the panel with the pointer at (x, y) and returns its window's place.
QRect openAt(int x, int y) {
  if (!xdotool({"mousemove", QString::number(x), QString::number(y)})) return {};
  if (!xdotool({"key", "super+v"}) || !spinFor(isOpen, 15000)) return {};
  return panelWindow().geometry;
}
bool closeByShortcut() { return xdotool({"key", "super+v"}) && spinFor([] { return !isOpen(); }, 15000); }

TEST(PanelOnTwoMonitors, DropsOnTheMonitorUnderThePointerUnderADockAndFollowsWhenItsMonitorGoes) {
  test::OwnDisplay display("3840x1080x24");
  ASSERT_TRUE(display.ok());
  ASSERT_TRUE(test::run("xrandr", {"--setmonitor", "L", "1920/508x1080/286+0+0", "screen"}));
  ASSERT_TRUE(test::run("xrandr", {"--setmonitor", "R", "1920/508x1080/286+1920+0", "none"}));
  ASSERT_EQ(test::OwnDisplay::monitors(), 2);
  test::Vandrel app;
  ASSERT_TRUE(app.start());

  // Centred on the monitor under the pointer, under the smallest band.
  EXPECT_EQ(openAt(2900, 500), QRect(1920 + 960 - 592, 24, 1184, 632));
  ASSERT_TRUE(closeByShortcut());
  EXPECT_EQ(openAt(500, 500), QRect(960 - 592, 24, 1184, 632));
  ASSERT_TRUE(closeByShortcut());

  // A 32 px dock along the top: the window hangs from under it.
  test::TopDock dock(display.connection(), 1920, 1920, 32);
  ASSERT_TRUE(spinFor([] { return test::workAreaTop() == 32; }, 5000)) << test::workAreaTop();
  QRect at;
  // Vandrel hears of the new work area a moment after the window manager
  // sets it.
  ASSERT_TRUE(spinFor([&] {
    at = openAt(2900, 500);
    if (at.y() == 32) return true;
    closeByShortcut();
    return false;
  }, 8000)) << at.y();
  EXPECT_EQ(at, QRect(1920 + 960 - 592, 32, 1184, 632));

  // Its monitor goes while it is open: it moves to the one left, where it
  // still closes by its shortcut.
  ASSERT_TRUE(test::run("xrandr", {"--delmonitor", "R"}));
  EXPECT_TRUE(spinFor([] { return panelWindow().geometry.x() == 960 - 592; }, 5000)) << panelWindow().geometry.x();
  EXPECT_TRUE(spinFor([&] { return app.log().find("panel: the screens changed") != std::string::npos; }, 5000))
      << app.log();
  EXPECT_TRUE(app.running());
  if (isOpen()) EXPECT_TRUE(closeByShortcut());
  EXPECT_EQ(openAt(2900, 500).x(), 960 - 592);

  // The last one goes too: the server falls back to one monitor over the
  // whole screen, and the open panel moves to its middle.
  ASSERT_TRUE(test::run("xrandr", {"--delmonitor", "L"}));
  EXPECT_TRUE(spinFor([] { return panelWindow().geometry.x() == 1920 - 592; }, 5000)) << panelWindow().geometry.x();
  EXPECT_EQ(test::OwnDisplay::monitors(), 1);
  EXPECT_TRUE(app.running());
  EXPECT_TRUE(closeByShortcut());
}

}  // namespace
}  // namespace vd
