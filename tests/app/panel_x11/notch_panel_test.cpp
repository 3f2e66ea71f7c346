// The panel's window on the real display: its keyboard grab against
// another client that holds the keyboard for a while, and the grab ended
// from outside.
#include <gtest/gtest.h>

#include <xcb/xcb.h>

#include "app/panel/NotchPanel.h"
#include "platform/fake/ManualClock.h"
#include "support/X11Clients.h"

namespace vd {
namespace {

using test::OtherClient;

struct Window {
  ManualClock clock;
  std::vector<std::string> lines;
  NotchPanel panel{clock, [this](const std::string& l) { lines.push_back(l); }};
  int resigned = 0;

  Window() {
    panel.setFrame({0, 0, 1184, 632});
    panel.setSurface({1112, 558}, false);
    panel.setResignHandler([this] { ++resigned; });
  }
  bool logged(const std::string& start) const {
    for (const auto& l : lines)
      if (l.rfind(start, 0) == 0) return true;
    return false;
  }
};

TEST(NotchPanelGrab, AKeyboardLetGoWithinTheRetryIsTakenLaterItIsNot) {
  struct Case {
    const char* what;
    double heldFor;  // looked for by the panel while the rival holds on
    double stalled;  // the panel's loop busy for this long first
    bool taken;
  };
  const Case cases[] = {
      {"let go at once", 0.0, 0, true},
      {"let go after 0.2 s", 0.2, 0, true},
      {"let go just before the end", 0.45, 0, true},
      {"a busy loop uses up none of the time", 0.2, 2.0, true},
      {"held past the end", 0.6, 0, false},
  };
  for (const Case& c : cases) {
    Window w;
    OtherClient rival;
    ASSERT_TRUE(rival.grabKeyboard()) << c.what;
    w.panel.makeKey();
    EXPECT_TRUE(w.panel.isVisible()) << c.what;
    EXPECT_FALSE(w.panel.isKey()) << c.what;
    w.clock.jump(c.stalled);
    w.clock.advance(c.heldFor);
    rival.releaseKeyboard();
    w.clock.advance(0.03);
    EXPECT_EQ(w.panel.isKey(), c.taken) << c.what;
    EXPECT_EQ(w.logged("panel: took the keyboard at try"), c.taken) << c.what;
    EXPECT_EQ(w.logged("panel: the keyboard is held elsewhere; the panel takes clicks only"), !c.taken) << c.what;
    // Given up is given up: no later look takes the keyboard.
    w.clock.advance(1.0);
    EXPECT_EQ(w.panel.isKey(), c.taken) << c.what;
    EXPECT_EQ(w.clock.pending(), 0u) << c.what;
    w.panel.orderOut();
    EXPECT_FALSE(w.panel.isKey()) << c.what;
    // Free now: the next opening takes it at once.
    w.panel.makeKey();
    EXPECT_TRUE(w.panel.isKey()) << c.what;
    w.panel.orderOut();
  }
}

TEST(NotchPanelGrab, AWindowUnmappedByAnotherClientLosesTheGrabAndSaysSo) {
  Window w;
  w.panel.makeKey();
  ASSERT_TRUE(w.panel.isKey());
  OtherClient other;
  other.unmap(xcb_window_t(w.panel.winId()));
  EXPECT_TRUE(test::spinFor([&] { return w.resigned == 1; }, 5000));
  EXPECT_FALSE(w.panel.isKey());
  // And the keyboard is free for anyone.
  OtherClient next;
  EXPECT_TRUE(next.grabKeyboard());
  next.releaseKeyboard();
  w.panel.orderOut();
  EXPECT_EQ(w.resigned, 1);
}

}  // namespace
}  // namespace vd
