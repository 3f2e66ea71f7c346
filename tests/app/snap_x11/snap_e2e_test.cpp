// The snap on the real desktop: a picture of text and a QR code shown by
// another client, the mouse driven by xdotool, the area read from the
// screen and recognised for real, the result on the X clipboard.
#include <gtest/gtest.h>

#include <QBuffer>
#include <QDir>
#include <QProcess>
#include <QFont>
#include <QGuiApplication>
#include <QPainter>
#include <QRasterWindow>

#include <mutex>

#include "SnapRig.h"
#include "app/shortcuts/HotkeyCenter.h"
#include "platform/x11/QtClock.h"
#include "platform/x11/QtImage.h"
#include "platform/x11/TesseractRecognizer.h"
#include "platform/x11/X11DisplayPrefs.h"
#include "platform/x11/X11Hotkeys.h"
#include "platform/x11/X11Pasteboard.h"
#include "platform/x11/X11ScreenCapture.h"

namespace vd::test {
namespace {

const QString kOut = QStringLiteral(VD_BINARY_DIR "/snap");
constexpr const char* kLine = "Invoice 4711 total 42";
constexpr const char* kPayload = "https://example.org/a?b=1";

QStringList drag(QPoint from, QPoint to, bool release = true) {
  QStringList a{"mousemove", QString::number(from.x()), QString::number(from.y()), "mousedown", "1",
                "mousemove", QString::number((from.x() + to.x()) / 2), QString::number((from.y() + to.y()) / 2),
                "mousemove", QString::number(to.x()), QString::number(to.y())};
  if (release) a << "mouseup" << "1";
  return a;
}

// The line of text at the left, the QR code at the right, on white. The
// picture is shown with its top-left corner at kAt.
constexpr QPoint kAt(100, 100);
const QRect kTextArea(110, 110, 500, 90);
const QRect kQRArea(730, 110, 200, 200);
const QRect kBothArea(110, 110, 830, 200);

QString makePicture() {
  QDir().mkpath(kOut);
  const QString qr = kOut + "/qr.png";
  if (!run("qrencode", {"-o", qr, "-s", "6", "-m", "2", kPayload})) return {};
  QImage picture(900, 300, QImage::Format_RGB32);
  picture.fill(Qt::white);
  QPainter p(&picture);
  QFont f("DejaVu Sans");
  f.setPixelSize(40);
  p.setFont(f);
  p.setPen(Qt::black);
  p.drawText(QPointF(20, 70), kLine);
  p.drawImage(QPoint(640, 20), QImage(qr));
  p.end();
  const QString path = kOut + "/picture.png";
  return picture.save(path) ? path : QString();
}

// The screen's pixels in an area, or a null image.
QImage screenAt(ScreenCapture& capture, QRect r) {
  std::optional<ScreenCapture::Pixels> p = capture.pixels({r.x(), r.y(), r.width(), r.height()});
  if (!p) return {};
  return QImage(reinterpret_cast<const uchar*>(p->argb.data()), p->width, p->height, p->width * 4,
                QImage::Format_RGB32)
      .copy();
}

// Shows a picture through the image-window tool and waits until the screen
// shows it.
class Shown : public Helper {
 public:
  Shown(const QString& file, QPoint at, ScreenCapture& capture)
      : Helper(QStringLiteral(VD_BINARY_DIR "/tools/vd-image-window"),
               {file, QString::number(at.x()), QString::number(at.y())}) {
    const QImage want = QImage(file).convertToFormat(QImage::Format_RGB32);
    onScreen_ = ok() && spinFor([&] { return screenAt(capture, QRect(at, want.size())) == want; });
  }
  bool onScreen() const { return onScreen_; }

 private:
  bool onScreen_ = false;
};

// Tesseract behind a door that keeps each picture it was given.
class KeepingRecognizer final : public Recognizer {
 public:
  Recognition recognise(const Bytes& image) override {
    {
      std::lock_guard<std::mutex> lock(m_);
      pictures_.push_back(image);
    }
    return real_.recognise(image);
  }
  std::vector<Bytes> pictures() {
    std::lock_guard<std::mutex> lock(m_);
    return pictures_;
  }

 private:
  TesseractRecognizer real_;
  std::mutex m_;
  std::vector<Bytes> pictures_;
};

// The controller with every real part: the screen, recognition, the X
// clipboard and Qt's timers. Only the panel is the recording seam.
struct RealRig {
  QtClock clock;
  std::function<std::uint32_t()> holder;
  X11ScreenCapture capture{[this] { return holder ? holder() : 0; }};
  KeepingRecognizer recognizer;
  X11Pasteboard board;
  SnapPanel panel;
  std::vector<std::string> toasts;
  SnapController snap{{capture, recognizer, board, panel, clock, [] { return true; },
                       [this](const std::string& t) { toasts.push_back(t); }, [this] { return holder ? holder() : 0; }}};

  bool shown() {
    return spinFor([&] {
      if (snap.windows().empty()) return false;
      for (SnapWindow* w : snap.windows())
        if (w->paints() == 0) return false;
      return true;
    });
  }
  // A drag by xdotool over `area`, to its result.
  bool read(QRect area) {
    snap.begin();
    if (!shown()) return false;
    if (!xdotool(drag(area.topLeft(), area.bottomRight() + QPoint(1, 1)))) return false;
    return spinFor([&] { return snap.windows().empty(); }) &&
           spinFor([&] { return snap.running() == 0; }, 20000);
  }
};

class SnapDesktop : public ::testing::Test {
 protected:
  void SetUp() override {
    picture_ = makePicture();
    ASSERT_FALSE(picture_.isEmpty()) << "qrencode or the picture failed";
    shown_ = std::make_unique<Shown>(picture_, kAt, rig_.capture);
    ASSERT_TRUE(shown_->onScreen());
    ASSERT_TRUE(xclipCopy("before"));
  }

  QString picture_;
  RealRig rig_;
  std::unique_ptr<Shown> shown_;
};

TEST_F(SnapDesktop, TextUnderTheDragLandsOnTheClipboard) {
  ASSERT_TRUE(rig_.read(kTextArea));
  EXPECT_TRUE(spinFor([] { return xclipPaste() == QByteArray(kLine); }, 5000)) << xclipPaste()->toStdString();
  EXPECT_TRUE(rig_.panel.qr.empty());
  EXPECT_TRUE(rig_.toasts.empty());
  ASSERT_EQ(rig_.recognizer.pictures().size(), 1u);
  EXPECT_EQ(QtImage::read(rig_.recognizer.pictures()[0]).size(), QSize(500, 90));
}

TEST_F(SnapDesktop, AQRCodeGoesToThePanelAndTheClipboardStaysAlone) {
  for (QRect area : {kQRArea, kBothArea}) {
    rig_.panel.qr.clear();
    ASSERT_TRUE(rig_.read(area));
    EXPECT_EQ(rig_.panel.qr, std::vector<std::string>{kPayload});
    EXPECT_EQ(xclipPaste(), QByteArray("before"));
    EXPECT_TRUE(rig_.toasts.empty());
    EXPECT_TRUE(rig_.panel.opened.empty());
  }
}

TEST_F(SnapDesktop, AnEmptyAreaSaysSoInTheOpenedPanel) {
  ASSERT_TRUE(rig_.read(QRect(110, 260, 400, 30)));
  EXPECT_EQ(rig_.toasts, std::vector<std::string>{SnapController::kNoText});
  ASSERT_EQ(rig_.panel.opened.size(), 1u);
  EXPECT_EQ(xclipPaste(), QByteArray("before"));
}

TEST_F(SnapDesktop, TheOverlayShowsTheHintThenTheVeiledScreenWithTheSelection) {
  rig_.snap.begin();
  ASSERT_TRUE(rig_.shown());
  SnapWindow* w = rig_.snap.windows().front();
  const QRect screen = w->snapScreen()->geometry();
  const QImage hint = screenAt(rig_.capture, QRect(screen.center().x() - 160, screen.center().y() - 30, 440, 44));
  hint.save(kOut + "/hint.png");
  TesseractRecognizer reader;
  QByteArray png;
  {
    QBuffer b(&png);
    b.open(QIODevice::WriteOnly);
    hint.save(&b, "PNG");
  }
  EXPECT_EQ(reader.recognise(Bytes(png.begin(), png.end())).text, SnapView::kHint);

  ASSERT_TRUE(xdotool(drag(kTextArea.topLeft(), kTextArea.bottomRight() + QPoint(1, 1), false)));
  const QPointF end = QPointF(kTextArea.bottomRight() + QPoint(1, 1) - screen.topLeft());
  const int before = w->paints();
  ASSERT_TRUE(spinFor([&] { return w->view().current == end && w->paints() > before; }));
  const QImage under = w->picture();
  // The screen as the overlay shows it: polled until the painting arrived.
  QImage shot;
  ASSERT_TRUE(spinFor([&] {
    shot = screenAt(rig_.capture, screen);
    return !shot.isNull() && shot.pixelColor(300, 150) == under.pixelColor(300, 150) &&
           shot.pixelColor(700, 150) != under.pixelColor(700, 150);
  }));
  shot.save(kOut + "/dragging.png");

  // Outside the selection 0.68 of the screen beneath; inside unchanged.
  for (QPoint outside : {QPoint(700, 150), QPoint(300, 350), QPoint(980, 250)}) {
    const QColor a = shot.pixelColor(outside), b = under.pixelColor(outside);
    EXPECT_NEAR(a.red(), b.red() * 0.68, 2) << outside.x() << "," << outside.y();
    EXPECT_NEAR(a.green(), b.green() * 0.68, 2);
  }
  for (QPoint inside : {QPoint(115, 115), QPoint(300, 190), QPoint(605, 195)})
    EXPECT_EQ(shot.pixelColor(inside), under.pixelColor(inside)) << inside.x() << "," << inside.y();
  // The outline, 1.5 wide on the edge: white over the veil just outside.
  EXPECT_EQ(shot.pixelColor(400, kTextArea.top() - 1).lightness(), 255);
  EXPECT_LT(shot.pixelColor(400, kTextArea.top() - 4).lightness(), 200);
  EXPECT_EQ(shot.pixelColor(kTextArea.right() + 1, 150).lightness(), 255);
  EXPECT_LT(shot.pixelColor(kTextArea.right() + 4, 150).lightness(), 200);
  // The label "500 × 90" below the left end of the selection: white among
  // the veiled white of the picture.
  int white = 0;
  for (int y = kTextArea.bottom() + 2; y <= kTextArea.bottom() + 19; ++y)
    for (int x = kTextArea.left() + 4; x < kTextArea.left() + 70; ++x)
      if (shot.pixelColor(x, y).lightness() >= 250) ++white;
  EXPECT_GT(white, 30);
  EXPECT_EQ(w->view().selection().size(), QSizeF(500, 90));
  EXPECT_EQ(SnapView::sizeLabel(w->view().selection()), QString::fromUtf8("500 × 90"));

  ASSERT_TRUE(xdotool({"mouseup", "1"}));
  ASSERT_TRUE(spinFor([&] { return rig_.snap.running() == 0 && rig_.snap.windows().empty(); }, 20000));
  EXPECT_TRUE(spinFor([] { return xclipPaste() == QByteArray(kLine); }, 5000));
}

TEST_F(SnapDesktop, UnderACompositorTheOverlayIsDrawnAlikeAndTheAreaReadAlike) {
  X11DisplayPrefs prefs;
  QProcess compositor;
  compositor.start("xcompmgr", {});
  ASSERT_TRUE(compositor.waitForStarted(5000));
  ASSERT_TRUE(spinFor([&] { return prefs.compositing(); }));
  // Owning the selection comes before the first composited frame: until
  // the compositor has painted, the screen reads black.
  const QRect screen = QGuiApplication::primaryScreen()->geometry();
  ASSERT_TRUE(spinFor([&] {
    const QImage now = screenAt(rig_.capture, screen);
    return !now.isNull() && now.pixelColor(700, 150) == QColor(Qt::white);
  }, 15000)) << "the compositor's first frame";

  rig_.snap.begin();
  ASSERT_TRUE(rig_.shown());
  SnapWindow* w = rig_.snap.windows().front();
  const QImage under = w->picture();
  EXPECT_EQ(under.pixelColor(700, 150), QColor(Qt::white)) << "the picture is the composited screen";
  QImage shot;
  EXPECT_TRUE(spinFor([&] {
    shot = screenAt(rig_.capture, w->snapScreen()->geometry());
    return !shot.isNull() && std::abs(shot.pixelColor(700, 150).red() - 255 * 0.68) <= 2;
  })) << shot.pixelColor(700, 150).red();
  shot.save(kOut + "/composited.png");
  rig_.snap.begin();
  ASSERT_TRUE(rig_.snap.windows().empty());

  ASSERT_TRUE(rig_.read(kTextArea));
  EXPECT_TRUE(spinFor([] { return xclipPaste() == QByteArray(kLine); }, 5000));
  compositor.terminate();
  compositor.waitForFinished(3000);
  EXPECT_TRUE(spinFor([&] { return !prefs.compositing(); }));
}

// A stand-in for the panel: a window of ours on top, over the text, that
// may hold the keyboard the way the open panel does.
class StandIn final : public QRasterWindow {
 public:
  explicit StandIn(QRect at) {
    setFlags(Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::X11BypassWindowManagerHint);
    setGeometry(at);
  }

 protected:
  void paintEvent(QPaintEvent*) override { QPainter(this).fillRect(QRect(QPoint(), size()), QColor(255, 0, 0)); }
};

TEST_F(SnapDesktop, OurOwnWindowsAreNotInThePictureAndComeBackHoldingTheKeyboard) {
  StandIn panel(QRect(150, 120, 300, 60));
  StandIn popup(QRect(760, 130, 120, 120));
  panel.show();
  popup.show();
  ASSERT_TRUE(spinFor([&] {
    const QImage s = screenAt(rig_.capture, QRect(200, 130, 1, 1));
    return !s.isNull() && s.pixelColor(0, 0) == QColor(255, 0, 0);
  }));
  ASSERT_TRUE(spinFor([&] { return panel.setKeyboardGrabEnabled(true); }));
  rig_.holder = [&panel] { return std::uint32_t(panel.winId()); };

  ASSERT_TRUE(rig_.read(kBothArea));
  ASSERT_EQ(rig_.recognizer.pictures().size(), 1u);
  const QImage got = QtImage::read(rig_.recognizer.pictures()[0]);
  got.save(kOut + "/without-our-windows.png");
  int red = 0;
  for (int y = 0; y < got.height(); ++y)
    for (int x = 0; x < got.width(); ++x)
      if (got.pixelColor(x, y) == QColor(255, 0, 0)) ++red;
  EXPECT_EQ(red, 0);
  EXPECT_EQ(rig_.panel.qr, std::vector<std::string>{kPayload});
  // Both are back, the panel with the keyboard.
  EXPECT_TRUE(spinFor([&] {
    const QImage s = screenAt(rig_.capture, QRect(200, 130, 1, 1));
    const QImage t = screenAt(rig_.capture, QRect(800, 200, 1, 1));
    return s.pixelColor(0, 0) == QColor(255, 0, 0) && t.pixelColor(0, 0) == QColor(255, 0, 0);
  }));
  EXPECT_FALSE(keyboardFree());
  panel.setKeyboardGrabEnabled(false);
  // Qt sends the ungrab with the next flush, which nothing else here asks.
  xcb_flush(qGuiApp->nativeInterface<QNativeInterface::QX11Application>()->connection());
  EXPECT_TRUE(spinFor([] { return keyboardFree(); }));
}

// The controller over fakes, driven by real input.
TEST(SnapInput, EscapeAClickAThinDragOrTheShortcutEndIt) {
  X11Hotkeys keys;
  HotkeyCenter center(keys);
  SnapRig rig;
  ASSERT_EQ(center.registerShortcut("shift+cmd+2", [&rig] { rig.snap.begin(); }, {}), std::nullopt);
  ASSERT_TRUE(xclipCopy("before"));
  const std::vector<std::pair<const char*, QStringList>> cases{
      {"escape mid-drag", drag({200, 200}, {500, 400}, false) << "key" << "Escape"},
      {"a click", {"mousemove", "300", "300", "click", "1"}},
      {"200 x 4", drag({200, 200}, {400, 204})},
      {"the shortcut mid-drag", drag({200, 200}, {500, 400}, false) << "key" << "shift+ctrl+2"},
  };
  for (const auto& [name, input] : cases) {
    rig.snap.begin();
    ASSERT_TRUE(rig.shown()) << name;
    ASSERT_TRUE(xdotool(input)) << name;
    EXPECT_TRUE(spinFor([&] { return rig.snap.windows().empty(); })) << name;
    xdotool({"mouseup", "1"});
    rig.clock.advance(1);
    EXPECT_TRUE(rig.capture.captured.empty()) << name;
    EXPECT_TRUE(rig.toasts.empty()) << name;
    EXPECT_TRUE(spinFor([] { return keyboardFree(); })) << name;
  }
  EXPECT_EQ(xclipPaste(), QByteArray("before"));
}

// Two monitors on the one screen of the display, as RandR shows them.
class TwoMonitors {
 public:
  TwoMonitors() {
    const QRect all = QGuiApplication::primaryScreen()->virtualGeometry();
    const int half = all.width() / 2, h = all.height();
    ok_ = run("xrandr", {"--setmonitor", "vd-left", QString("%1/254x%2/286+0+0").arg(half).arg(h), "screen"}) &&
          run("xrandr", {"--setmonitor", "vd-right", QString("%1/254x%2/286+%1+0").arg(half).arg(h), "none"}) &&
          spinFor([] { return QGuiApplication::screens().size() == 2; });
  }
  ~TwoMonitors() {
    run("xrandr", {"--delmonitor", "vd-right"});
    run("xrandr", {"--delmonitor", "vd-left"});
    spinFor([] { return QGuiApplication::screens().size() == 1; });
  }
  bool ok() const { return ok_; }

 private:
  bool ok_ = false;
};

TEST(SnapMonitors, BothAreVeiledAndADragOnTheRightReadsTheRightArea) {
  TwoMonitors two;
  ASSERT_TRUE(two.ok());
  RealRig rig;
  const QString file = makePicture();
  const QPoint at(1000, 100);
  Shown shown(file, at, rig.capture);
  ASSERT_TRUE(shown.onScreen());
  ASSERT_TRUE(xclipCopy("before"));

  rig.snap.begin();
  ASSERT_TRUE(rig.shown());
  ASSERT_EQ(rig.snap.windows().size(), 2u);
  const QImage shot = screenAt(rig.capture, QGuiApplication::primaryScreen()->virtualGeometry());
  shot.save(kOut + "/two-monitors.png");
  for (SnapWindow* w : rig.snap.windows()) {
    // The hint at the middle of each monitor over a veiled desktop.
    const QRect g = w->snapScreen()->geometry();
    int white = 0;
    for (int x = g.center().x() - 150; x < g.center().x() + 150; ++x)
      for (int y = g.center().y() - 16; y < g.center().y(); ++y)
        if (shot.pixelColor(x, y).lightness() >= 250) ++white;
    EXPECT_GT(white, 100) << w->snapScreen()->name().toStdString();
  }
  // The picture's white on the right monitor is veiled.
  EXPECT_NEAR(shot.pixelColor(at + QPoint(5, 280)).red(), 255 * 0.68, 2);

  const QRect text = kTextArea.translated(at - kAt);
  ASSERT_TRUE(xdotool(drag(text.topLeft(), text.bottomRight() + QPoint(1, 1), false)));
  SnapWindow* left = rig.snap.windows()[0]->geometry().x() == 0 ? rig.snap.windows()[0] : rig.snap.windows()[1];
  SnapWindow* right = left == rig.snap.windows()[0] ? rig.snap.windows()[1] : rig.snap.windows()[0];
  ASSERT_TRUE(spinFor([&] { return right->view().dragging() && right->paints() > 1; }));
  // The other monitor keeps its hint.
  EXPECT_FALSE(left->view().dragging());
  const QImage during = screenAt(rig.capture, left->geometry());
  int hint = 0;
  for (int x = during.width() / 2 - 150; x < during.width() / 2 + 150; ++x)
    for (int y = during.height() / 2 - 16; y < during.height() / 2; ++y)
      if (during.pixelColor(x, y).lightness() >= 250) ++hint;
  EXPECT_GT(hint, 100);
  ASSERT_TRUE(xdotool({"mouseup", "1"}));
  ASSERT_TRUE(spinFor([&] { return rig.snap.windows().empty() && rig.snap.running() == 0; }, 20000));
  EXPECT_TRUE(spinFor([] { return xclipPaste() == QByteArray(kLine); }, 5000));
}

TEST(SnapMonitors, ScreensComingAndGoingWhileSelectingAreNotFollowed) {
  SnapRig rig;
  rig.snap.begin();
  ASSERT_TRUE(rig.shown());
  ASSERT_EQ(rig.snap.windows().size(), 1u);
  {
    TwoMonitors two;
    ASSERT_TRUE(two.ok());
    EXPECT_EQ(rig.snap.windows().size(), 1u);
  }
  // The overlay whose screen went away still ends the selection.
  rig.drag({10, 10}, {200, 100});
  EXPECT_TRUE(rig.snap.windows().empty());
  ASSERT_TRUE(rig.settle());
  EXPECT_LE(rig.capture.captured.size(), 1u);
  EXPECT_TRUE(keyboardFree());
}

TEST(X11ScreenCapture, GivesNothingForAnAreaOffTheScreenOrEmpty) {
  X11ScreenCapture capture;
  const QRect all = QGuiApplication::primaryScreen()->virtualGeometry();
  for (ScreenCapture::Area a : {ScreenCapture::Area{0, 0, 0, 10}, ScreenCapture::Area{-1, 0, 10, 10},
                                ScreenCapture::Area{all.width() - 5, 0, 10, 10}, ScreenCapture::Area{0, 0, -3, 4}}) {
    EXPECT_EQ(capture.capture(a), std::nullopt) << a.x << "," << a.width;
    EXPECT_FALSE(capture.pixels(a).has_value());
  }
  const std::optional<Bytes> whole = capture.capture({0, 0, all.width(), all.height()});
  ASSERT_TRUE(whole);
  EXPECT_EQ(QtImage::read(*whole).size(), all.size());
}

}  // namespace
}  // namespace vd::test
