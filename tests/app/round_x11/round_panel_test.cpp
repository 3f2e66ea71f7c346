// The round menu's window on the real display: the keyboard grab it holds
// against the focus events the server sends around it.
#include <gtest/gtest.h>

#include <xcb/xcb.h>

#include <cstring>

#include "app/round/RoundPanel.h"
#include "support/X11Clients.h"

namespace vd {
namespace {

// Another client of the display.
class Other {
 public:
  Other() : c_(xcb_connect(nullptr, nullptr)) {}
  ~Other() { xcb_disconnect(c_); }
  // A focus-out event as the server sends it, sent to `w` for it to read.
  void focusOut(xcb_window_t w, std::uint8_t mode, std::uint8_t detail) {
    xcb_focus_out_event_t e;
    std::memset(&e, 0, sizeof e);
    e.response_type = XCB_FOCUS_OUT;
    e.event = w;
    e.mode = mode;
    e.detail = detail;
    xcb_send_event(c_, 0, w, XCB_EVENT_MASK_FOCUS_CHANGE, reinterpret_cast<const char*>(&e));
    sync();
  }
  void unmap(xcb_window_t w) {
    xcb_unmap_window(c_, w);
    sync();
  }
  bool grab() {
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c_)).data->root;
    auto* r = xcb_grab_keyboard_reply(
        c_, xcb_grab_keyboard(c_, 0, root, XCB_CURRENT_TIME, XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC), nullptr);
    const bool ok = r && r->status == XCB_GRAB_STATUS_SUCCESS;
    std::free(r);
    xcb_ungrab_keyboard(c_, XCB_CURRENT_TIME);
    sync();
    return ok;
  }

 private:
  void sync() { std::free(xcb_get_input_focus_reply(c_, xcb_get_input_focus(c_), nullptr)); }
  xcb_connection_t* c_;
};

TEST(RoundPanelGrab, FocusEventsAboutThePointerKeepTheGrabAnUnmapEndsIt) {
  std::vector<std::string> lines;
  RoundPanel panel([&](const std::string& l) { lines.push_back(l); });
  int resigned = 0;
  panel.setResignHandler([&] { ++resigned; });
  panel.setFrame({400, 300, 396, 396});
  ASSERT_TRUE(panel.orderFrontAndGrab());
  ASSERT_TRUE(panel.isKey());
  const auto w = xcb_window_t(panel.winId());
  Other other;

  // With the focus following the pointer, which stands on the menu, grabs
  // beginning and ending elsewhere tell the window under the pointer.
  for (std::uint8_t mode : {XCB_NOTIFY_MODE_GRAB, XCB_NOTIFY_MODE_UNGRAB}) other.focusOut(w, mode, XCB_NOTIFY_DETAIL_POINTER);
  test::spinFor([] { return false; }, 300);
  EXPECT_EQ(resigned, 0);
  EXPECT_TRUE(panel.isKey());
  EXPECT_FALSE(other.grab());

  // Unmapped from outside, the grab really ends.
  other.unmap(w);
  EXPECT_TRUE(test::spinFor([&] { return resigned == 1; }, 5000));
  EXPECT_FALSE(panel.isKey());
  EXPECT_NE(std::find(lines.begin(), lines.end(), "round: the keyboard grab ended"), lines.end());
  EXPECT_TRUE(other.grab());
  panel.orderOut();
  EXPECT_EQ(resigned, 1);
}

}  // namespace
}  // namespace vd
