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

// Another client holding the keyboard until it lets go.
class Rival {
 public:
  Rival() : c_(xcb_connect(nullptr, nullptr)) {}
  ~Rival() { xcb_disconnect(c_); }
  bool grab() {
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c_)).data->root;
    auto* r = xcb_grab_keyboard_reply(
        c_, xcb_grab_keyboard(c_, 0, root, XCB_CURRENT_TIME, XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC), nullptr);
    const bool ok = r && r->status == XCB_GRAB_STATUS_SUCCESS;
    std::free(r);
    return ok;
  }
  void release() {
    xcb_ungrab_keyboard(c_, XCB_CURRENT_TIME);
    sync();
  }
  void unmap(xcb_window_t w) {
    xcb_unmap_window(c_, w);
    sync();
  }

 private:
  // A round trip: the server has done everything sent before it.
  void sync() { std::free(xcb_get_input_focus_reply(c_, xcb_get_input_focus(c_), nullptr)); }
  xcb_connection_t* c_;
};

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
    Rival rival;
    ASSERT_TRUE(rival.grab()) << c.what;
    w.panel.makeKey();
    EXPECT_TRUE(w.panel.isVisible()) << c.what;
    EXPECT_FALSE(w.panel.isKey()) << c.what;
    w.clock.jump(c.stalled);
    w.clock.advance(c.heldFor);
    rival.release();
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
  Rival other;
  other.unmap(xcb_window_t(w.panel.winId()));
  EXPECT_TRUE(test::spinFor([&] { return w.resigned == 1; }, 5000));
  EXPECT_FALSE(w.panel.isKey());
  // And the keyboard is free for anyone.
  Rival next;
  EXPECT_TRUE(next.grab());
  next.release();
  w.panel.orderOut();
  EXPECT_EQ(w.resigned, 1);
}

}  // namespace
}  // namespace vd
