#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "core/panel/NeckShape.h"
#include "core/panel/NotchShape.h"

namespace vd {
namespace {

using P = OutlineStep::Point;

// The outline as a polygon, each curve cut into short lines.
std::vector<P> flatten(const Outline& o) {
  std::vector<P> pts;
  P at{};
  for (const OutlineStep& s : o) {
    switch (s.kind) {
      case OutlineStep::Kind::move:
      case OutlineStep::Kind::line:
        pts.push_back(s.to);
        break;
      case OutlineStep::Kind::quad:
        for (int i = 1; i <= 32; ++i) {
          const double t = i / 32.0, u = 1 - t;
          pts.push_back({u * u * at.x + 2 * u * t * s.via.x + t * t * s.to.x,
                         u * u * at.y + 2 * u * t * s.via.y + t * t * s.to.y});
        }
        break;
      case OutlineStep::Kind::close:
        break;
    }
    if (s.kind != OutlineStep::Kind::close) at = s.to;
  }
  return pts;
}

// Where the horizontal line at y crosses the polygon's edges, left to right.
std::vector<double> crossings(const std::vector<P>& poly, double y) {
  std::vector<double> xs;
  for (std::size_t i = 0; i < poly.size(); ++i) {
    const P a = poly[i], b = poly[(i + 1) % poly.size()];
    if ((a.y <= y) == (b.y <= y)) continue;
    xs.push_back(a.x + (y - a.y) * (b.x - a.x) / (b.y - a.y));
  }
  std::sort(xs.begin(), xs.end());
  return xs;
}

// Going round from the first point, y only grows to the bottom and then
// only falls: no side runs back up on the way down.
bool noSideRises(const std::vector<P>& poly) {
  std::size_t i = 1;
  while (i < poly.size() && poly[i].y >= poly[i - 1].y - 1e-9) ++i;
  while (i < poly.size() && poly[i].y <= poly[i - 1].y + 1e-9) ++i;
  return i == poly.size();
}

struct Size {
  double w, h;
  bool notch;
};

TEST(NotchShape, CornerAndShoulderByTheSizes) {
  struct Case {
    Size s;
    double corner, shoulder;
  };
  const Case cases[] = {
      {{186, 32, true}, 32, 0},  {{60, 100, false}, 30, 24},  {{1112, 596, false}, 40, 24},
      {{1112, 558, false}, 40, 24}, {{560, 104, false}, 40, 24}, {{560, 162, false}, 40, 24},
      {{560, 112, true}, 40, 0},  {{47, 47, false}, 23.5, 23.5}, {{200, 48, false}, 24, 24},
      // Closed and low sizes: the corner gives way to the shoulder.
      {{186, 32, false}, 16, 16}, {{560, 30, false}, 15, 15},  {{150, 24, false}, 12, 12},
      {{0, 0, false}, 0, 0},      {{-5, -5, false}, 0, 0},
  };
  for (const Case& c : cases) {
    const NotchShape n{{c.s.w, c.s.h}, c.s.notch};
    EXPECT_DOUBLE_EQ(n.corner(), c.corner) << c.s.w << "x" << c.s.h << " notch " << c.s.notch;
    EXPECT_DOUBLE_EQ(n.shoulder(), c.shoulder) << c.s.w << "x" << c.s.h << " notch " << c.s.notch;
  }
}

TEST(NotchShape, EveryScanlineIsOneRunAndNoSideRises) {
  const Size sizes[] = {{1112, 558, false}, {1112, 596, true}, {560, 104, false}, {560, 162, false},
                        {150, 24, false},   {186, 32, false},  {186, 32, true},   {560, 30, false},
                        {60, 100, false},   {80, 20, false},   {30, 90, true}};
  for (const Size& s : sizes) {
    const NotchShape n{{s.w, s.h}, s.notch};
    const auto poly = flatten(n.path(592, 0));
    EXPECT_TRUE(noSideRises(poly)) << s.w << "x" << s.h;
    double widest = 0;
    for (double y = 0.25; y < s.h; y += 0.5) {
      const auto xs = crossings(poly, y);
      ASSERT_EQ(xs.size(), 2u) << s.w << "x" << s.h << " at y " << y;
      EXPECT_LE(xs[1] - xs[0], s.w + 1e-9);
      widest = std::max(widest, xs[1] - xs[0]);
    }
    // Centred, and somewhere the full width.
    EXPECT_NEAR(widest, s.w, 0.5) << s.w << "x" << s.h;
    const auto mid = crossings(poly, s.h / 2);
    EXPECT_NEAR((mid[0] + mid[1]) / 2, 592, 1e-9);
  }
}

TEST(NotchShape, TheTopEdgeIsSquareBesideANotchAndRoundedElsewhere) {
  const auto plain = flatten(NotchShape{{560, 104}, false}.path(280, 10));
  const auto notched = flatten(NotchShape{{560, 104}, true}.path(280, 10));
  const auto top = crossings(plain, 10.25), topNotched = crossings(notched, 10.25);
  ASSERT_EQ(top.size(), 2u);
  ASSERT_EQ(topNotched.size(), 2u);
  EXPECT_GT(top[0], 10);  // the shoulder curves in
  EXPECT_DOUBLE_EQ(topNotched[0], 0);
  EXPECT_DOUBLE_EQ(topNotched[1], 560);
  // The bottom of the shape is at top + h.
  EXPECT_EQ(crossings(plain, 113.9).size(), 2u);
  EXPECT_EQ(crossings(plain, 114.1).size(), 0u);
}

TEST(NotchShape, InsetKeepsTheTopOnTheScreenEdge) {
  const NotchShape n = NotchShape{{1112, 596}, true}.inset(10);
  EXPECT_EQ(n.size, (ScreenSize{1092, 586}));
  EXPECT_TRUE(n.hasNotch);
}

TEST(NeckShape, FlaresAtTheTopAndRoundsBelow) {
  const NeckShape neck{200, 38, 6, 14};
  const auto steps = neck.path(106);
  ASSERT_FALSE(steps.empty());
  EXPECT_EQ(steps.front().to, (P{0, 0}));
  EXPECT_EQ(steps[1].to, (P{212, 0}));
  EXPECT_EQ(steps.back().kind, OutlineStep::Kind::close);
  const auto poly = flatten(steps);
  EXPECT_TRUE(noSideRises(poly));
  for (double y = 0.25; y < 38; y += 0.5) ASSERT_EQ(crossings(poly, y).size(), 2u) << y;
  const auto top = crossings(poly, 0.01), body = crossings(poly, 20);
  EXPECT_NEAR(top[1] - top[0], 212, 1.0);
  EXPECT_DOUBLE_EQ(body[1] - body[0], 200);
  const auto low = crossings(poly, 37.9);
  EXPECT_LT(low[1] - low[0], 200 - 2 * 14 + 12);
  // No flare: the top is the body's width.
  const auto straight = flatten(NeckShape{200, 38, 0, 14}.path(100));
  EXPECT_EQ(straight.front(), (P{0, 0}));
  const auto t = crossings(straight, 0.5);
  EXPECT_DOUBLE_EQ(t[1] - t[0], 200);
}

}  // namespace
}  // namespace vd
