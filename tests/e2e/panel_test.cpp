// The notch panel of the real vandrel with real X input: opened by its
// shortcut over another application, typed into and clicked without taking
// that application's place in front, and closed by every road out.
#include <gtest/gtest.h>

#include <QImage>
#include <QPoint>

#include "Desktop.h"
#include "support/PasteProbe.h"

namespace vd {
namespace {

using test::activeWindow;
using test::panelWindow;
using test::settle;
using test::spinFor;
using test::Vandrel;
using test::xdotool;

using test::focusWindow;

bool isOpen() { return panelWindow().viewable; }
bool opens() { return spinFor(isOpen, 5000); }
bool closes() { return spinFor([] { return !isOpen(); }, 5000); }

// Two clips, "beta" the newer; the probe in front with the keyboard.
struct Desk : test::ProbeDesk {
  Desk() : ProbeDesk({"alpha one two", "beta three four"}) {}
};

TEST(PanelOnTheDesktop, TypingAndClickingLeaveTheApplicationInFrontAndReturnPastesIntoIt) {
  Desk d;
  ASSERT_TRUE(d.ready);
  const QString probe = d.probe.window();
  ASSERT_EQ(activeWindow(), probe);

  ASSERT_TRUE(xdotool({"key", "super+v"}));
  ASSERT_TRUE(opens());
  ASSERT_TRUE(spinFor([] { return test::keyboardHeldElsewhere(); }, 2000));
  // The typing goes to the panel's search field: the list narrows to
  // "alpha", and nothing reaches the probe.
  ASSERT_TRUE(xdotool({"type", "--delay", "30", "alpha"}));
  settle(300);
  EXPECT_EQ(activeWindow(), probe);
  EXPECT_EQ(focusWindow(), probe);
  // A click into the field keeps everything where it was.
  const QRect g = panelWindow().geometry;
  ASSERT_TRUE(xdotool({"mousemove", QString::number(g.x() + 300), QString::number(g.y() + 34), "click", "1"}));
  settle(300);
  EXPECT_TRUE(isOpen());
  EXPECT_EQ(activeWindow(), probe);
  EXPECT_EQ(focusWindow(), probe);
  EXPECT_EQ(d.probe.currentText().value_or("?"), "");

  ASSERT_TRUE(xdotool({"key", "Return"}));
  EXPECT_EQ(d.probe.waitText("alpha one two", 8000), "alpha one two");
  EXPECT_TRUE(closes());
  EXPECT_FALSE(test::keyboardHeldElsewhere());
}

TEST(PanelOnTheDesktop, AClickOutsideClosesAndTheShortcutRightAfterWaitsABit) {
  Desk d;
  ASSERT_TRUE(d.ready);
  const QString probe = d.probe.window();
  // Below the panel's surface, so a click on it is one outside the panel.
  ASSERT_TRUE(xdotool({"windowmove", "--sync", probe, "0", "700"}));
  settle(200);
  const QString geo = test::xdotoolOut({"getwindowgeometry", "--shell", probe});
  int px = 0, py = 0;
  for (const QString& line : geo.split('\n')) {
    if (line.startsWith("X=")) px = line.mid(2).toInt();
    if (line.startsWith("Y=")) py = line.mid(2).toInt();
  }

  ASSERT_TRUE(xdotool({"key", "super+v"}));
  ASSERT_TRUE(opens());
  ASSERT_GT(py, 24 + 558);
  ASSERT_TRUE(xdotool({"mousemove", QString::number(px + 16), QString::number(py + 40), "click", "1", "key",
                       "super+v"}));
  EXPECT_TRUE(closes());
  // The shortcut right after the click did nothing; 0.4 s later it opens.
  settle(200);
  EXPECT_FALSE(isOpen());
  settle(250);
  ASSERT_TRUE(xdotool({"key", "super+v"}));
  EXPECT_TRUE(opens());
}

TEST(PanelOnTheDesktop, AClickOutsideReachesTheWindowBelow) {
  Vandrel app;
  ASSERT_TRUE(app.start());
  test::Below below;
  // Managed and placed by the window manager first, then moved below the
  // surface.
  ASSERT_TRUE(spinFor([&] {
    auto r = test::run("xprop", {"-id", below.id(), "WM_STATE"});
    return r && r->contains("Normal");
  }, 5000));
  ASSERT_TRUE(xdotool({"windowactivate", "--sync", below.id()}));
  ASSERT_TRUE(xdotool({"windowmove", "--sync", below.id(), "0", "700"}));
  ASSERT_TRUE(spinFor([&] { return below.origin().y() >= 700; }, 5000)) << below.origin().y();
  const QPoint at = below.origin() + QPoint(100, 100);
  ASSERT_TRUE(xdotool({"mousemove", QString::number(at.x()), QString::number(at.y())}));
  const int before = below.presses();

  ASSERT_TRUE(xdotool({"key", "super+v"}));
  ASSERT_TRUE(opens());
  ASSERT_GT(at.y(), 24 + 558);
  ASSERT_TRUE(xdotool({"click", "1"}));
  EXPECT_TRUE(closes());
  // The click that closed the panel was the window's too.
  EXPECT_TRUE(spinFor([&] { return below.presses() == before + 1; }, 5000)) << below.presses() - before;
  EXPECT_NE(app.log().find("window: closing (click outside)"), std::string::npos);
}

TEST(PanelOnTheDesktop, AKeyboardHeldElsewhereLeavesTheOpenPanelToThePointer) {
  Vandrel app;
  ASSERT_TRUE(app.start());
  // Another client holds the keyboard past the panel's retry.
  test::OtherClient rival;
  ASSERT_TRUE(rival.grabKeyboard());
  EXPECT_EQ(app.launchAgain({"--open-window"}).exitCode, 0);
  ASSERT_TRUE(opens());
  EXPECT_TRUE(spinFor([&] {
    return app.log().find("panel: the keyboard is held elsewhere; the panel takes clicks only") != std::string::npos;
  }, 10000)) << app.log();
  rival.releaseKeyboard();

  // Still open, for the pointer only: the keyboard stays free, and the
  // shortcut, a key of its own again, closes it.
  EXPECT_TRUE(isOpen());
  EXPECT_FALSE(test::keyboardHeldElsewhere());
  ASSERT_TRUE(xdotool({"key", "super+v"}));
  EXPECT_TRUE(closes());
  // The next opening takes the keyboard as ever.
  ASSERT_TRUE(xdotool({"key", "super+v"}));
  ASSERT_TRUE(opens());
  EXPECT_TRUE(spinFor([] { return test::keyboardHeldElsewhere(); }, 2000));
  ASSERT_TRUE(xdotool({"key", "Escape"}));
  EXPECT_TRUE(closes());
  EXPECT_TRUE(app.running());
}

TEST(PanelOnTheDesktop, DesktopSwitchesOtherWindowsTheScreenSaverAndTheShortcutClose) {
  Desk d;
  ASSERT_TRUE(d.ready);
  test::TestWindow other("OtherApp");
  ASSERT_TRUE(other.ok());
  const QString probe = d.probe.window();

  struct Road {
    const char* what;
    std::function<bool()> act;
  };
  const Road roads[] = {
      {"set_desktop", [] { return xdotool({"set_desktop", "1"}); }},
      {"another window", [&] { return other.activate(); }},
      {"screen saver", [] { return test::run("xset", {"s", "activate"}).has_value(); }},
      {"shortcut", [] { return xdotool({"key", "super+v"}); }},
  };
  for (const Road& r : roads) {
    xdotool({"set_desktop", "0"});
    test::run("xset", {"s", "reset"});
    ASSERT_TRUE(xdotool({"windowactivate", "--sync", probe})) << r.what;
    settle(400);
    ASSERT_EQ(activeWindow(), probe) << r.what;
    ASSERT_TRUE(xdotool({"key", "super+v"})) << r.what;
    ASSERT_TRUE(opens()) << r.what;
    ASSERT_TRUE(r.act()) << r.what;
    EXPECT_TRUE(closes()) << r.what;
  }
  xdotool({"set_desktop", "0"});
  test::run("xset", {"s", "reset"});
  // The shortcut that closed it typed nothing into the probe.
  EXPECT_EQ(d.probe.currentText().value_or("?"), "");
  const std::string log = d.app.log();
  EXPECT_NE(log.find("window: closing (Space changed)"), std::string::npos) << log;
  EXPECT_NE(log.find("window: closing (another app came to the front)"), std::string::npos) << log;
  EXPECT_NE(log.find("panel: closing (screen saver)"), std::string::npos) << log;
}

}  // namespace
}  // namespace vd
