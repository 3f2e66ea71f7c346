// The snap controller's road from the shortcut to its result, over fakes
// of the capture, the recognition, the clipboard and the panel, with real
// overlays on the test display.
#include <gtest/gtest.h>

#include <QPainter>

#include "SnapRig.h"

namespace vd::test {
namespace {

int realScreens() {
  int n = 0;
  for (QScreen* s : QGuiApplication::screens())
    if (!s->geometry().isEmpty()) ++n;
  return n;
}

TEST(SnapController, CoversEveryScreenWithAnOverlayThatHoldsTheKeyboardAndTheNextSnapEndsIt) {
  SnapRig rig;
  rig.snap.begin();
  ASSERT_TRUE(rig.shown());
  ASSERT_EQ(int(rig.snap.windows().size()), realScreens());
  SnapWindow* w = rig.snap.windows().front();
  EXPECT_EQ(w->geometry(), w->snapScreen()->geometry());
  EXPECT_TRUE(w->flags() & Qt::X11BypassWindowManagerHint);
  EXPECT_EQ(w->cursor().shape(), Qt::CrossCursor);
  EXPECT_FALSE(keyboardFree()) << "the overlays hold the keyboard";

  rig.snap.begin();
  EXPECT_TRUE(rig.snap.windows().empty());
  EXPECT_TRUE(spinFor([] { return keyboardFree(); }));
  EXPECT_TRUE(rig.capture.captured.empty());
  EXPECT_TRUE(rig.toasts.empty());
}

TEST(SnapController, WithoutScreenAccessOpensThePanelWithItsCardAndShowsNothing) {
  SnapRig rig;
  rig.trust.screen = false;
  rig.snap.begin();
  EXPECT_TRUE(rig.snap.windows().empty());
  ASSERT_EQ(rig.panel.opened.size(), 1u);
  EXPECT_EQ(rig.panel.opened[0], PermissionCard::screenRecording());
  EXPECT_TRUE(rig.toasts.empty());
}

TEST(SnapController, NothingStartsWhileAnotherClientHoldsTheKeyboardOrThePointer) {
  for (auto what : {OtherGrabber::Holds::keyboard, OtherGrabber::Holds::pointer}) {
    SnapRig rig;
    OtherGrabber other(what);
    ASSERT_TRUE(other.held());
    rig.snap.begin();
    EXPECT_TRUE(rig.snap.windows().empty());
    EXPECT_EQ(rig.toasts, std::vector<std::string>{SnapController::kCouldNotRead});
    ASSERT_EQ(rig.panel.opened.size(), 1u);
    EXPECT_EQ(rig.panel.opened[0], std::nullopt);
  }
  EXPECT_TRUE(keyboardFree()) << "a failed start holds nothing";
}

TEST(SnapController, EscapeAClickOrAThinDragCloseEveryOverlayAndCaptureNothing) {
  struct Case {
    const char* name;
    std::function<void(SnapView&)> act;
  };
  const std::vector<Case> cases{
      {"escape mid-drag",
       [](SnapView& v) {
         v.mouseDown({10, 10});
         v.mouseDragged({300, 200});
         v.escape();
       }},
      {"a click", [](SnapView& v) { v.mouseDown({50, 50}), v.mouseUp({50, 50}); }},
      {"200 x 4", [](SnapView& v) { v.mouseDown({10, 10}), v.mouseUp({210, 14}); }},
      {"4 x 200", [](SnapView& v) { v.mouseDown({10, 10}), v.mouseUp({14, 210}); }},
      {"a release without a press", [](SnapView& v) { v.mouseUp({40, 40}); }},
  };
  for (const Case& c : cases) {
    SnapRig rig;
    rig.board.copyText("before");
    rig.snap.begin();
    ASSERT_TRUE(rig.shown()) << c.name;
    c.act(rig.snap.windows().front()->view());
    EXPECT_TRUE(rig.snap.windows().empty()) << c.name;
    rig.clock.advance(1);
    EXPECT_TRUE(rig.capture.captured.empty()) << c.name;
    EXPECT_TRUE(rig.toasts.empty()) << c.name;
    EXPECT_EQ(rig.clipboardText(), "before") << c.name;
    EXPECT_TRUE(spinFor([] { return keyboardFree(); })) << c.name;
  }
}

TEST(SnapController, OurWindowsAreHiddenForTheRepaintWaitAndCapturedAfterIt) {
  SnapRig rig;
  rig.snap.begin();
  ASSERT_TRUE(rig.shown());
  const QPoint origin = rig.snap.windows().front()->snapScreen()->geometry().topLeft();
  rig.drag({30, 40}, {270, 76});
  EXPECT_TRUE(rig.snap.windows().empty());
  EXPECT_EQ(rig.capture.calls, std::vector<std::string>{"hide"});
  rig.clock.advance(SnapController::kRepaintWait - 0.001);
  EXPECT_TRUE(rig.capture.captured.empty());
  ASSERT_TRUE(rig.settle());
  EXPECT_EQ(rig.capture.calls, (std::vector<std::string>{"hide", "capture", "restore"}));
  ASSERT_EQ(rig.capture.captured.size(), 1u);
  EXPECT_EQ(rig.capture.captured[0], (ScreenCapture::Area{origin.x() + 30, origin.y() + 40, 240, 36}));
  EXPECT_EQ(rig.recognizer.calls, 1);
}

TEST(SnapController, AWholeScreenDragCapturesTheWholeScreen) {
  SnapRig rig;
  rig.snap.begin();
  ASSERT_TRUE(rig.shown());
  const QRect screen = rig.snap.windows().front()->snapScreen()->geometry();
  rig.drag({-10, -10}, {screen.width() + 50.0, screen.height() + 50.0});
  ASSERT_TRUE(rig.settle());
  ASSERT_EQ(rig.capture.captured.size(), 1u);
  EXPECT_EQ(rig.capture.captured[0], (ScreenCapture::Area{screen.x(), screen.y(), screen.width(), screen.height()}));
}

TEST(SnapController, WhatRecognitionFindsDecidesTheResult) {
  struct Case {
    const char* name;
    std::optional<Bytes> png;
    Recognition found;
    std::optional<std::string> clipboard;  // what the clipboard holds after
    std::vector<std::string> qr;
    std::vector<std::string> toasts;
  };
  const std::string big(4096, 'x');
  const std::string controls = "https://example.org/\x1b[2J\x07\r\nrm -rf ~";
  const std::vector<Case> cases{
      {"text, trimmed", Bytes{1}, {"  total 42 \n", std::nullopt}, "total 42", {}, {}},
      {"several lines keep their breaks", Bytes{1}, {"\none\ntwo\n\n", std::nullopt}, "one\ntwo", {}, {}},
      {"a QR code alone", Bytes{1}, {"", "https://example.org/a?b=1"}, "before", {"https://example.org/a?b=1"}, {}},
      {"a QR code wins over text", Bytes{1}, {"Invoice 4711", "https://example.org/a?b=1"}, "before",
       {"https://example.org/a?b=1"}, {}},
      {"a large QR payload", Bytes{1}, {"", big}, "before", {big}, {}},
      {"a QR payload with control characters", Bytes{1}, {"", controls}, "before", {controls}, {}},
      {"only white space", Bytes{1}, {" \n\t\r\n ", std::nullopt}, "before", {}, {SnapController::kNoText}},
      {"nothing", Bytes{1}, {"", std::nullopt}, "before", {}, {SnapController::kNoText}},
      {"a failed capture", std::nullopt, {"ignored", std::nullopt}, "before", {}, {SnapController::kCouldNotRead}},
  };
  for (const Case& c : cases) {
    SnapRig rig;
    rig.board.copyText("before");
    rig.capture.png = c.png;
    rig.recognizer.answer = c.found;
    rig.snap.begin();
    ASSERT_TRUE(rig.shown()) << c.name;
    rig.drag({10, 10}, {110, 60});
    ASSERT_TRUE(rig.settle()) << c.name;
    EXPECT_EQ(rig.clipboardText(), c.clipboard) << c.name;
    EXPECT_EQ(rig.panel.qr, c.qr) << c.name;
    EXPECT_EQ(rig.toasts, c.toasts) << c.name;
    // A toast is seen in the opened panel; a result needs no panel.
    EXPECT_EQ(rig.panel.opened.size(), c.toasts.size()) << c.name;
    if (!c.toasts.empty()) EXPECT_EQ(rig.panel.opened[0], std::nullopt) << c.name;
    EXPECT_EQ(rig.recognizer.calls, c.png ? 1 : 0) << c.name;
  }
}

TEST(SnapController, TheTextOnTheClipboardIsPlainTextTheWatcherTakesAsACopy) {
  SnapRig rig;
  int ownWrites = 0;
  rig.board.setOwnWriteObserver([&](std::int64_t) { ++ownWrites; });
  rig.recognizer.answer = {"Invoice 4711 total 42", std::nullopt};
  rig.snap.begin();
  ASSERT_TRUE(rig.shown());
  rig.drag({10, 10}, {300, 60});
  ASSERT_TRUE(rig.settle());
  const std::vector<Pasteboard::Item> items = rig.board.items();
  ASSERT_EQ(items.size(), 1u);
  ASSERT_EQ(items[0].size(), 1u);
  EXPECT_EQ(items[0][0].first, "public.utf8-plain-text");
  EXPECT_EQ(viewOf(items[0][0].second), "Invoice 4711 total 42");
  EXPECT_EQ(ownWrites, 0);
}

TEST(SnapController, ASecondSnapDuringTheWaitRunsBesideTheFirstAndEachFinishes) {
  SnapRig rig;
  rig.recognizer.answer = {"first", std::nullopt};
  rig.snap.begin();
  ASSERT_TRUE(rig.shown());
  rig.drag({10, 10}, {110, 60});
  rig.snap.begin();
  ASSERT_TRUE(rig.shown());
  rig.drag({20, 20}, {220, 70});
  EXPECT_EQ(rig.snap.running(), 2);
  ASSERT_TRUE(rig.settle());
  EXPECT_EQ(rig.capture.captured.size(), 2u);
  EXPECT_EQ(rig.recognizer.calls, 2);
  EXPECT_EQ(rig.capture.hiddenDepth, 0);
  EXPECT_EQ(rig.clipboardText(), "first");
}

TEST(SnapController, AScreenGoneBeforeTheDragEndsGivesTheToast) {
  SnapRig rig;
  rig.snap.begin();
  ASSERT_TRUE(rig.shown());
  SnapWindow* w = rig.snap.windows().front();
  // What the overlay hands over when its screen went away meanwhile.
  w->onDone(QRectF(10, 10, 100, 50), nullptr);
  EXPECT_TRUE(rig.snap.windows().empty());
  EXPECT_EQ(rig.toasts, std::vector<std::string>{SnapController::kCouldNotRead});
  EXPECT_TRUE(rig.capture.captured.empty());
}

TEST(SnapController, AScreenThatCannotBePicturedStartsNothing) {
  SnapRig rig;
  rig.capture.colour.reset();
  rig.snap.begin();
  EXPECT_TRUE(rig.snap.windows().empty());
  EXPECT_EQ(rig.toasts, std::vector<std::string>{SnapController::kCouldNotRead});
  EXPECT_TRUE(keyboardFree());
}

TEST(SnapController, DeviceAreaScalesFromTheScreensOriginAndDropsFractions) {
  struct Case {
    QRectF selection;
    QPoint origin;
    double ratio;
    ScreenCapture::Area area;
  };
  const std::vector<Case> cases{
      {{30, 40, 240, 36}, {0, 0}, 1, {30, 40, 240, 36}},
      {{10, 20, 100.5, 40}, {0, 0}, 2, {20, 40, 201, 80}},
      {{10.7, 20.2, 100.9, 40.9}, {0, 0}, 1, {10, 20, 100, 40}},
      {{10, 20, 100, 40}, {960, 0}, 1, {970, 20, 100, 40}},
      {{10, 20, 100.25, 40}, {960, 0}, 2, {980, 40, 200, 80}},
      {{5, 5, 50, 50}, {1920, 0}, 1.5, {1927, 7, 75, 75}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(SnapController::deviceArea(c.selection, c.origin, c.ratio), c.area)
        << c.selection.width() << " at " << c.ratio;
}

TEST(SnapController, TrimmedDropsWhiteSpaceAndBreaksAtBothEndsOnly) {
  EXPECT_EQ(SnapController::trimmed("  total 42 \n"), "total 42");
  EXPECT_EQ(SnapController::trimmed("\r\n\ta b\n c\t\f\v"), "a b\n c");
  EXPECT_EQ(SnapController::trimmed(" \n "), "");
  EXPECT_EQ(SnapController::trimmed(""), "");
}

TEST(SnapView, TheSelectionSpansBothPointsInAnyDirectionAndStaysOnItsScreen) {
  SnapView v(QSizeF(800, 600));
  QRectF got;
  v.finish = [&](const QRectF& r) { got = r; };
  v.mouseDown({300, 200});
  v.mouseDragged({100, 50});
  EXPECT_EQ(v.selection(), QRectF(100, 50, 200, 150));
  v.mouseUp({-40, 900});
  EXPECT_EQ(got, QRectF(0, 200, 300, 400));
}

TEST(SnapView, TheSizeLabelShowsWholePixelsBelowTheSelectionAndNeverOffTheScreen) {
  EXPECT_EQ(SnapView::sizeLabel(QRectF(0, 0, 240, 36)), QString::fromUtf8("240 × 36"));
  EXPECT_EQ(SnapView::sizeLabel(QRectF(0, 0, 100.5, 40.99)), QString::fromUtf8("100 × 40"));
  EXPECT_EQ(SnapView::labelBottom(QRectF(10, 100, 50, 50), 600), 168);
  EXPECT_EQ(SnapView::labelBottom(QRectF(10, 500, 50, 90), 600), 596);
  EXPECT_EQ(SnapView::labelBottom(QRectF(0, 0, 800, 600), 600), 596);
}

TEST(SnapView, DrawsTheVeilOverThePictureAndTheSelectionUndimmed) {
  QImage picture(200, 100, QImage::Format_RGB32);
  picture.fill(QColor(200, 100, 50));
  SnapView v(QSizeF(200, 100));
  v.mouseDown({20, 20});
  v.mouseDragged({120, 50});
  QImage out(200, 100, QImage::Format_RGB32);
  out.fill(Qt::green);
  {
    QPainter p(&out);
    v.draw(p, picture);
  }
  const QColor veiled = out.pixelColor(180, 90);
  EXPECT_NEAR(veiled.red(), 200 * 0.68, 2);
  EXPECT_NEAR(veiled.green(), 100 * 0.68, 2);
  EXPECT_NEAR(veiled.blue(), 50 * 0.68, 2);
  EXPECT_EQ(out.pixelColor(70, 35), QColor(200, 100, 50));
  int brightest = 0;
  for (int y = 18; y <= 22; ++y) brightest = std::max(brightest, out.pixelColor(70, y).blue());
  EXPECT_GT(brightest, 230) << "the outline";
}

}  // namespace
}  // namespace vd::test
