// The tray picture: written as PNGs at the two common tray sizes, read back
// at known points of its 18-point drawing.
#include <gtest/gtest.h>

#include <QDir>
#include <QIcon>
#include <QImage>
#include <QPixmap>

#include <cmath>

#include "app/status/MenuBarGlyph.h"

namespace vd {
namespace {

using State = MenuBarGlyph::State;

const QColor kInk(20, 30, 40);

// The pixel whose centre lies nearest a point of the 18 x 18 space.
QColor at(const QImage& img, double x, double y) {
  const double s = img.width() / 18.0;
  return img.pixelColor(int(std::lround(x * s - 0.5)), int(std::lround(y * s - 0.5)));
}

const char* name(State s) {
  switch (s) {
    case State::normal: return "normal";
    case State::paused: return "paused";
    case State::blocked: return "blocked";
  }
  return "?";
}

TEST(MenuBarGlyph, WritesEachStateAt22And44PixelsOnATransparentGround) {
  QDir().mkpath(QStringLiteral(VD_BINARY_DIR "/status"));
  for (int px : {22, 44}) {
    for (State s : {State::normal, State::paused, State::blocked}) {
      SCOPED_TRACE(std::string(name(s)) + " at " + std::to_string(px));
      const QImage img = MenuBarGlyph::image(s, px, kInk);
      ASSERT_EQ(img.size(), QSize(px, px));
      ASSERT_TRUE(img.hasAlphaChannel());
      EXPECT_TRUE(img.save(QStringLiteral(VD_BINARY_DIR "/status/glyph-%1-%2.png").arg(name(s)).arg(px)));

      EXPECT_EQ(at(img, 0.2, 0.2).alpha(), 0) << "corner";
      EXPECT_NEAR(at(img, 9, 2.9).alphaF(), 0.38, 0.04) << "rearmost card";
      const QColor front = at(img, 15.5, 7.5);
      EXPECT_EQ(front.alpha(), 255) << "front card";
      EXPECT_EQ(front.rgb(), kInk.rgb()) << "drawn in the given colour";
    }
  }
}

// Fine parts are read at 44 px, where each spans more than a pixel.
TEST(MenuBarGlyph, TheCutOutsAndTheCardsBehindSitWhereTheyAreDrawn) {
  const QImage img = MenuBarGlyph::image(State::normal, 44, kInk);
  EXPECT_EQ(at(img, 9, 6.0).alpha(), 0) << "gap above the front card";
  EXPECT_EQ(at(img, 5, 9.1).alpha(), 0) << "first text line";
  EXPECT_EQ(at(img, 5, 11.0).alpha(), 0) << "second text line";
  EXPECT_EQ(at(img, 6, 13.5).alpha(), 0) << "third line after the caret";
  EXPECT_EQ(at(img, 5, 10.1).alpha(), 255) << "between the lines";
  EXPECT_EQ(at(img, 14.5, 9.1).alpha(), 255) << "past the first line's end";
  EXPECT_NEAR(at(img, 9, 5.2).alphaF(), 0.62, 0.04) << "middle card";
}

TEST(MenuBarGlyph, TheBadgesDifferFromNormalOnlyInsideTheirRing) {
  for (int px : {22, 44}) {
    const QImage normal = MenuBarGlyph::image(State::normal, px, kInk);
    for (State s : {State::paused, State::blocked}) {
      SCOPED_TRACE(std::string(name(s)) + " at " + std::to_string(px));
      const QImage badged = MenuBarGlyph::image(s, px, kInk);
      const double scale = px / 18.0;
      const double cx = 14.1 * scale, cy = 14.1 * scale, ring = 4.45 * scale;
      int inside = 0;
      for (int y = 0; y < px; ++y)
        for (int x = 0; x < px; ++x) {
          // One pixel of margin for the anti-aliased edge.
          const double d = std::hypot(x + 0.5 - cx, y + 0.5 - cy);
          if (d > ring + 1.0) {
            ASSERT_EQ(badged.pixel(x, y), normal.pixel(x, y)) << x << "," << y;
          } else if (badged.pixel(x, y) != normal.pixel(x, y)) {
            ++inside;
          }
        }
      EXPECT_GT(inside, 0);
    }
  }
  for (State s : {State::paused, State::blocked}) {
    const QImage badged = MenuBarGlyph::image(s, 44, kInk);
    EXPECT_EQ(at(badged, 9.9, 14.1).alpha(), 0) << "the ring of space";
    EXPECT_EQ(at(badged, 11.2, 14.1).alpha(), 255) << "the disc";
  }
  const QImage paused = MenuBarGlyph::image(State::paused, 44, kInk);
  EXPECT_EQ(at(paused, 13.0, 14.1).alpha(), 0) << "left bar";
  EXPECT_EQ(at(paused, 15.2, 14.1).alpha(), 0) << "right bar";
  EXPECT_EQ(at(paused, 14.1, 14.1).alpha(), 255) << "between the bars";
  const QImage blocked = MenuBarGlyph::image(State::blocked, 44, kInk);
  EXPECT_EQ(at(blocked, 14.1, 13.5).alpha(), 0) << "the exclamation's stroke";
  EXPECT_EQ(at(blocked, 14.1, 15.7).alpha(), 0) << "its dot";
  EXPECT_EQ(at(blocked, 13.0, 14.1).alpha(), 255);
}

TEST(MenuBarGlyph, TheIconDrawsEveryAskedSizeAfreshAtThePixelRatio) {
  const QIcon icon = MenuBarGlyph::icon(State::paused, kInk);
  QList<QSize> sizes = icon.availableSizes();
  ASSERT_FALSE(sizes.isEmpty());
  EXPECT_EQ(sizes.front(), QSize(16, 16));
  EXPECT_EQ(sizes.back(), QSize(48, 48));
  for (int side : {16, 22, 37, 48}) {
    const QImage img = icon.pixmap(QSize(side, side)).toImage();
    EXPECT_EQ(img.size(), QSize(side, side));
    EXPECT_EQ(img.convertToFormat(QImage::Format_ARGB32_Premultiplied),
              MenuBarGlyph::image(State::paused, side, kInk))
        << side << " px is drawn at that size, not scaled";
  }
  const QPixmap twice = icon.pixmap(QSize(22, 22), 2.0);
  EXPECT_EQ(twice.size(), QSize(44, 44));
  EXPECT_EQ(twice.devicePixelRatio(), 2.0);
}

TEST(MenuBarGlyph, NothingIsDrawnAtNoSize) { EXPECT_TRUE(MenuBarGlyph::image(State::normal, 0, kInk).isNull()); }

}  // namespace
}  // namespace vd
