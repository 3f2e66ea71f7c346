// The real vandrel on an X server with less than a desktop: no window
// manager (so no work area, no active window, no desktops), and no RandR
// on top of that. The panel still drops under the smallest band, takes the
// keyboard and closes by Esc, by its shortcut and by a click outside.
#include <gtest/gtest.h>

#include "Desktop.h"
#include "OwnDisplay.h"

namespace vd {
namespace {

using test::panelWindow;
using test::spinFor;
using test::xdotool;

bool isOpen() { return panelWindow().viewable; }
bool opens() { return xdotool({"key", "super+v"}) && spinFor(isOpen, 20000); }
bool closes() { return spinFor([] { return !isOpen(); }, 20000); }

TEST(PanelOnABareServer, OpensTakesTheKeyboardAndClosesByEveryRoadLeft) {
  struct Case {
    const char* what;
    QStringList extra;
  };
  const Case cases[] = {
      {"no window manager", {}},
      {"no window manager and no RandR", {"-extension", "RANDR"}},
  };
  for (const Case& c : cases) {
    test::OwnDisplay display("1920x1080x24", false, c.extra);
    ASSERT_TRUE(display.ok()) << c.what;
    ASSERT_EQ(test::workAreaTop(), -1) << c.what;
    test::Vandrel app;
    ASSERT_TRUE(app.start()) << c.what;
    ASSERT_TRUE(xdotool({"mousemove", "500", "500"})) << c.what;

    ASSERT_TRUE(opens()) << c.what << "\n" << app.log();
    EXPECT_EQ(panelWindow().geometry, QRect(368, 24, 1184, 632)) << c.what;
    EXPECT_TRUE(spinFor([] { return test::keyboardHeldElsewhere(); }, 5000)) << c.what;
    ASSERT_TRUE(xdotool({"key", "Escape"})) << c.what;
    EXPECT_TRUE(closes()) << c.what;

    ASSERT_TRUE(opens()) << c.what << "\n" << app.log();
    ASSERT_TRUE(xdotool({"key", "super+v"})) << c.what;
    EXPECT_TRUE(closes()) << c.what;

    ASSERT_TRUE(opens()) << c.what << "\n" << app.log();
    ASSERT_TRUE(xdotool({"mousemove", "100", "1000", "click", "1"})) << c.what;
    EXPECT_TRUE(closes()) << c.what;
    const std::string log = app.log();
    EXPECT_NE(log.find("window: closing (click outside)"), std::string::npos) << c.what << "\n" << log;
    EXPECT_NE(log.find("panel key=true visible=true"), std::string::npos) << c.what << "\n" << log;
    EXPECT_FALSE(test::keyboardHeldElsewhere()) << c.what;
    EXPECT_TRUE(app.running()) << c.what;
  }
}

}  // namespace
}  // namespace vd
