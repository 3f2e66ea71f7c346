#include <gtest/gtest.h>

#include "core/panel/DismissPolicy.h"

namespace vd {
namespace {

TEST(DismissPolicy, EveryEventForEveryRole) {
  const ScreenRect surface{100, 0, 400, 300};
  struct Case {
    DismissEvent event;
    bool window, roundMenu, popup;
  };
  const Case cases[] = {
      {DismissEvent::mouseDown(50, 50), true, true, true},
      {DismissEvent::mouseDown(200, 100), false, false, false},
      {DismissEvent::escape(), true, true, true},
      {DismissEvent::spaceChanged(), true, true, true},
      {DismissEvent::otherAppActivated(), true, true, false},
      {DismissEvent::lostKey(), true, true, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(DismissPolicy({PanelRole::window, {surface}}).shouldClose(c.event), c.window) << int(c.event.kind);
    EXPECT_EQ(DismissPolicy({PanelRole::roundMenu, {surface}}).shouldClose(c.event), c.roundMenu)
        << int(c.event.kind);
    EXPECT_EQ(DismissPolicy({PanelRole::popup, {surface}}).shouldClose(c.event), c.popup) << int(c.event.kind);
  }
}

// y grows downwards: the top-left corner and the top row are the surface's,
// the right column and the row under it are not.
TEST(DismissPolicy, ClicksOnTheEdges) {
  const DismissPolicy p{PanelRole::window, {{100, 0, 400, 300}}};
  struct Case {
    double x, y;
    bool closes;
  };
  const Case cases[] = {
      {100, 0, false},     // top-left corner
      {300, 0, false},     // top row
      {100, 299.5, false}, // left edge, last row
      {500, 100, true},    // right edge
      {300, 300, true},    // bottom edge
      {99.9, 100, true},   // just left
      {499.9, 299.9, false},
  };
  for (const Case& c : cases) EXPECT_EQ(p.shouldClose(DismissEvent::mouseDown(c.x, c.y)), c.closes) << c.x << "," << c.y;
}

TEST(DismissPolicy, ASecondRectangleCountsAndNoneMeansEveryClickCloses) {
  const DismissPolicy two{PanelRole::window, {{0, 0, 10, 10}, {500, 500, 20, 20}}};
  EXPECT_FALSE(two.shouldClose(DismissEvent::mouseDown(510, 510)));
  EXPECT_TRUE(two.shouldClose(DismissEvent::mouseDown(300, 300)));
  const DismissPolicy none{PanelRole::popup, {}};
  EXPECT_TRUE(none.shouldClose(DismissEvent::mouseDown(0, 0)));
  EXPECT_TRUE(none.shouldClose(DismissEvent::escape()));
}

TEST(DismissEvent, ClicksCompareByPlaceTheRestByKind) {
  EXPECT_EQ(DismissEvent::mouseDown(1, 2), DismissEvent::mouseDown(1, 2));
  EXPECT_NE(DismissEvent::mouseDown(1, 2), DismissEvent::mouseDown(2, 1));
  EXPECT_EQ(DismissEvent::escape(), DismissEvent::escape());
  EXPECT_NE(DismissEvent::escape(), DismissEvent::lostKey());
  EXPECT_EQ(DismissPolicy({PanelRole::popup, {{1, 2, 3, 4}}}), DismissPolicy({PanelRole::popup, {{1, 2, 3, 4}}}));
  EXPECT_NE(DismissPolicy({PanelRole::popup, {{1, 2, 3, 4}}}), DismissPolicy({PanelRole::window, {{1, 2, 3, 4}}}));
}

}  // namespace
}  // namespace vd
