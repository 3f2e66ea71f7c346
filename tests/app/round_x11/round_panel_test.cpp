// The round menu's window on the real display: the keyboard grab it holds
// against the focus events the server sends around it.
#include <gtest/gtest.h>

#include <xcb/xcb.h>

#include "app/round/RoundPanel.h"
#include "support/X11Clients.h"

namespace vd {
namespace {

using test::OtherClient;

TEST(RoundPanelGrab, FocusEventsAboutThePointerKeepTheGrabAnUnmapEndsIt) {
  std::vector<std::string> lines;
  RoundPanel panel([&](const std::string& l) { lines.push_back(l); });
  int resigned = 0;
  panel.setResignHandler([&] { ++resigned; });
  panel.setFrame({400, 300, 396, 396});
  ASSERT_TRUE(panel.orderFrontAndGrab());
  ASSERT_TRUE(panel.isKey());
  const auto w = xcb_window_t(panel.winId());
  OtherClient other;

  // With the focus following the pointer, which stands on the menu, grabs
  // beginning and ending elsewhere tell the window under the pointer.
  for (std::uint8_t mode : {XCB_NOTIFY_MODE_GRAB, XCB_NOTIFY_MODE_UNGRAB}) other.focusOut(w, mode, XCB_NOTIFY_DETAIL_POINTER);
  test::spinFor([] { return false; }, 300);
  EXPECT_EQ(resigned, 0);
  EXPECT_TRUE(panel.isKey());
  EXPECT_FALSE(other.grabKeyboard());
  other.releaseKeyboard();

  // Unmapped from outside, the grab really ends.
  other.unmap(w);
  EXPECT_TRUE(test::spinFor([&] { return resigned == 1; }, 5000));
  EXPECT_FALSE(panel.isKey());
  EXPECT_NE(std::find(lines.begin(), lines.end(), "round: the keyboard grab ended"), lines.end());
  EXPECT_TRUE(other.grabKeyboard());
  other.releaseKeyboard();
  panel.orderOut();
  EXPECT_EQ(resigned, 1);
}

}  // namespace
}  // namespace vd
