// The snap in an application drawn at twice the screen's pixels: the
// selection is in logical pixels, the capture in the screen's.
#include <gtest/gtest.h>

#include <QGuiApplication>

#include "app/snap_x11/SnapRig.h"
#include "platform/x11/QtImage.h"
#include "platform/x11/X11ScreenCapture.h"

namespace vd::test {
namespace {

class RecordingCapture final : public ScreenCapture {
 public:
  X11ScreenCapture real;
  std::vector<Area> areas;
  std::vector<Bytes> pngs;

  void hideOwn() override { real.hideOwn(); }
  void restoreOwn() override { real.restoreOwn(); }
  std::optional<Pixels> pixels(const Area& a) override { return real.pixels(a); }
  std::optional<Bytes> capture(const Area& a) override {
    areas.push_back(a);
    std::optional<Bytes> png = real.capture(a);
    if (png) pngs.push_back(*png);
    return png;
  }
};

TEST(SnapScaled, AHalfPixelWideSelectionIsCapturedInWholeScreenPixels) {
  ASSERT_EQ(QGuiApplication::primaryScreen()->devicePixelRatio(), 2);
  ManualClock clock;
  RecordingCapture capture;
  FakeRecognizer recognizer;
  FakePasteboard board;
  SnapPanel panel;
  SnapController snap({capture, recognizer, board, panel, clock, [] { return true; }, {}, {}});
  snap.begin();
  ASSERT_TRUE(spinFor([&] { return !snap.windows().empty() && snap.windows().front()->paints() > 0; }));
  // The overlay's picture is the screen at its full resolution.
  EXPECT_EQ(snap.windows().front()->picture().size(),
            QGuiApplication::primaryScreen()->geometry().size() * 2);
  // xdotool moves in screen pixels: 401 of them are 200.5 logical ones.
  ASSERT_TRUE(run("xdotool", {"mousemove", "200", "200", "mousedown", "1", "mousemove", "300", "250", "mousemove",
                              "401", "280", "mouseup", "1"}));
  ASSERT_TRUE(spinFor([&] { return snap.windows().empty(); }));
  clock.advance(SnapController::kRepaintWait);
  ASSERT_TRUE(spinFor([&] { return snap.running() == 0; }));
  ASSERT_EQ(capture.areas.size(), 1u);
  EXPECT_EQ(capture.areas[0], (ScreenCapture::Area{200, 200, 201, 80}));
  ASSERT_EQ(capture.pngs.size(), 1u);
  EXPECT_EQ(QtImage::read(capture.pngs[0]).size(), QSize(201, 80));
}

}  // namespace
}  // namespace vd::test

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  if (GTEST_FLAG_GET(list_tests)) return RUN_ALL_TESTS();
  qputenv("QT_SCALE_FACTOR", "2");
  QGuiApplication app(argc, argv);
  return RUN_ALL_TESTS();
}
