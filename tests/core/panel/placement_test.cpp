#include <gtest/gtest.h>

#include <cmath>

#include "core/panel/NotchGeometry.h"
#include "core/panel/PanelPlacement.h"
#include "core/panel/SpringCurve.h"

namespace vd {

void PrintTo(const ScreenPoint& p, std::ostream* os) { *os << "(" << p.x << ", " << p.y << ")"; }
void PrintTo(const ScreenRect& r, std::ostream* os) { *os << "(" << r.x << ", " << r.y << " " << r.width << "x" << r.height << ")"; }

namespace {

using PanelPlacement::place;

// A 1920 x 1080 monitor with a 32 px top panel, at an offset.
ScreenInfo plain(double x = 0, double y = 0, double band = 32) {
  ScreenInfo s;
  s.frame = {x, y, 1920, 1080};
  s.visible = {x, y + band, 1920, 1080 - band};
  return s;
}

// The same with a 200 px camera housing 38 px high, off centre.
ScreenInfo notched() {
  ScreenInfo s = plain(0, 0, 38);
  s.topInset = 38;
  s.auxiliaryTopLeft = ScreenRect{0, 0, 900, 38};
  s.auxiliaryTopRight = ScreenRect{1100, 0, 820, 38};
  return s;
}

TEST(NotchGeometry, ANotchNeedsAnInsetAndTwoSeparateAreas) {
  const NotchGeometry n = NotchGeometry::of(notched());
  EXPECT_EQ(n, (NotchGeometry{{0, 0, 1920, 1080}, 38, 200, 1000}));

  struct Case {
    const char* what;
    ScreenInfo screen;
  };
  ScreenInfo noInset = notched(), oneArea = notched(), overlapping = notched(), touching = notched();
  noInset.topInset = 0;
  oneArea.auxiliaryTopRight.reset();
  overlapping.auxiliaryTopLeft = ScreenRect{0, 0, 1200, 38};
  touching.auxiliaryTopLeft = ScreenRect{0, 0, 1100, 38};
  for (const Case& c : {Case{"no inset", noInset}, Case{"one area", oneArea}, Case{"overlapping", overlapping},
                        Case{"touching", touching}}) {
    const NotchGeometry g = NotchGeometry::of(c.screen);
    EXPECT_EQ(g.notchWidth, 0) << c.what;
    EXPECT_EQ(g.bandHeight, 38) << c.what;
    EXPECT_EQ(g.centerX, 960) << c.what;
  }
}

TEST(NotchGeometry, TheBandIsTheTopPanelAndZeroWhenHidden) {
  EXPECT_EQ(NotchGeometry::of(plain(1920, 0, 32)).bandHeight, 32);
  EXPECT_EQ(NotchGeometry::of(plain(1920, 0, 32)).centerX, 2880);
  EXPECT_EQ(NotchGeometry::of(plain(0, 0, 0)).bandHeight, 0);
  // A work area reported above the frame reads as none.
  ScreenInfo odd = plain();
  odd.visible.y = -10;
  EXPECT_EQ(NotchGeometry::of(odd).bandHeight, 0);
}

TEST(PanelPlacement, ScreenUnderThePointer) {
  ScreenInfo left = plain(0, 0), right = plain(1920, 0);
  right.main = true;
  const std::vector<ScreenInfo> two{left, right};
  struct Case {
    ScreenPoint p;
    std::size_t screen;
  };
  for (const Case& c : {Case{{10, 10}, 0}, Case{{1919.5, 500}, 0}, Case{{1920, 500}, 1}, Case{{3000, 1079}, 1},
                        Case{{3840, 10}, 1},   // past the right edge: the main one
                        Case{{100, 1080}, 1}}) // under the bottom edge
    EXPECT_EQ(PanelPlacement::screenForPointer(two, c.p), c.screen) << c.p.x << "," << c.p.y;
  // Without a main screen the first; without screens nothing.
  EXPECT_EQ(PanelPlacement::screenForPointer({plain(), plain(1920)}, {-5, -5}), 0u);
  EXPECT_EQ(PanelPlacement::screenForPointer({}, {0, 0}), std::nullopt);
}

TEST(PanelPlacement, TopAndNotchPlacements) {
  struct Case {
    const char* what;
    ScreenInfo screen;
    const char* dropFrom;
    ScreenPoint origin;
    double band, notch;
    double openHeight;
  };
  const Case cases[] = {
      // Under the top panel, centred.
      {"top", plain(), "top", {368, 32}, 32, 0, 558},
      {"notch without one", plain(), "notch", {368, 32}, 32, 0, 558},
      {"unknown text", plain(), "somewhere", {368, 32}, 32, 0, 558},
      {"empty text", plain(), "", {368, 32}, 32, 0, 558},
      // A band under 24 px counts as 24, also with no top panel at all.
      {"thin panel", plain(0, 0, 10), "top", {368, 24}, 24, 0, 558},
      {"no panel", plain(0, 0, 0), "top", {368, 24}, 24, 0, 558},
      {"second screen", plain(1920, 0), "top", {2288, 32}, 32, 0, 558},
      // The notch: the window starts at the very top, on the notch's centre.
      {"notch", notched(), "notch", {408, 0}, 38, 200, 596},
      {"top on a notched screen", notched(), "top", {368, 38}, 38, 0, 558},
  };
  for (const Case& c : cases) {
    const auto p = place(c.screen, c.dropFrom, {500, 500});
    EXPECT_EQ(p.origin, c.origin) << c.what;
    EXPECT_EQ(p.geo.bandHeight, c.band) << c.what;
    EXPECT_EQ(p.geo.notchWidth, c.notch) << c.what;
    EXPECT_EQ(PanelPlacement::openSize(p.geo).height, c.openHeight) << c.what;
    EXPECT_EQ(PanelPlacement::openSize(p.geo).width, 1112) << c.what;
  }
}

TEST(PanelPlacement, AtTheCursorInsideTheScreenAndUnderTheTopPanel) {
  struct Case {
    const char* what;
    ScreenPoint pointer;
    ScreenPoint origin;
  };
  const Case cases[] = {
      {"middle", {500, 300}, {460, 276}},
      // Halves go away from zero.
      {"half", {500.5, 300.5}, {461, 277}},
      // The window is taller and wider than what is left under and right
      // of the pointer.
      {"right half", {900, 500}, {1920 - 1184 - 8, 1080 - 8 - 632}},
      {"lower left", {2, 1075}, {8, 1080 - 8 - 632}},
      // The right bound and the work area's top win.
      {"upper right", {1915, 3}, {1920 - 1184 - 8, 32}},
      {"top edge", {600, 40}, {560, 32}},
  };
  for (const Case& c : cases) EXPECT_EQ(place(plain(), "cursor", c.pointer).origin, c.origin) << c.what;
  // On a screen smaller than the window the top bound and the right bound
  // still win.
  ScreenInfo small;
  small.frame = {0, 0, 800, 600};
  small.visible = {0, 30, 800, 570};
  EXPECT_EQ(place(small, "cursor", {100, 100}).origin, (ScreenPoint{800 - 1184 - 8, 30}));
}

TEST(PanelPlacement, SurfaceSizesAndCoveredRects) {
  EXPECT_EQ(PanelPlacement::notchSize({{}, 32, 0, 0}), (ScreenSize{150, 32}));
  EXPECT_EQ(PanelPlacement::notchSize({{}, 10, 186, 0}), (ScreenSize{186, 24}));
  // The initial geometry is a 186 x 32 notch.
  EXPECT_EQ(PanelPlacement::notchSize(NotchGeometry{}), (ScreenSize{186, 32}));

  const ScreenRect window{368, 32, 1184, 632};
  const auto rects = PanelPlacement::coveredRects(window, {1112, 558}, {{10, 20, 30, 40}});
  ASSERT_EQ(rects.size(), 2u);
  EXPECT_EQ(rects[0], (ScreenRect{404, 32, 1112, 558}));
  EXPECT_EQ(rects[1], (ScreenRect{10, 20, 30, 40}));
  // The collapsed surface hangs from the same top edge.
  EXPECT_EQ(PanelPlacement::coveredRects(window, {150, 32})[0], (ScreenRect{885, 32, 150, 32}));
}

TEST(SpringCurve, StartsAtRestOvershootsALittleAndEndsOnOne) {
  const SpringCurve panel{0.34, 0.86};
  EXPECT_NEAR(panel.duration(), 0.434, 0.01);
  EXPECT_EQ(panel.progress(0), 0);
  EXPECT_EQ(panel.progress(1), 1);
  double peak = 0, previous = 0;
  bool rising = true;
  for (int i = 1; i <= 100; ++i) {
    const double v = panel.progress(i / 100.0);
    peak = std::max(peak, v);
    if (i < 20) rising = rising && v > previous;
    previous = v;
  }
  EXPECT_TRUE(rising);
  // A damping fraction of 0.86 overshoots by well under 1 %.
  EXPECT_GT(peak, 1.0);
  EXPECT_LT(peak, 1.01);
  // Critically and over-damped springs never pass 1.
  for (double damping : {1.0, 1.5}) {
    const SpringCurve c{0.3, damping};
    for (int i = 0; i <= 100; ++i) EXPECT_LE(c.progress(i / 100.0), 1.0) << damping;
    EXPECT_GT(c.duration(), 0);
  }
  // Nonsense parameters still give a finite curve.
  const SpringCurve odd{0, -1};
  EXPECT_TRUE(std::isfinite(odd.duration()));
  EXPECT_TRUE(std::isfinite(odd.progress(0.5)));
}

}  // namespace
}  // namespace vd
