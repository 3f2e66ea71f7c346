// The snap's three waits a user feels: from the shortcut to every overlay
// painted, the capture of a 600 × 200 area (hiding our windows, syncing,
// reading the root, PNG; the repaint wait left out), and from the mouse-up
// to the area's text on the clipboard (the wait and Tesseract included).
// Needs a display: run it inside scripts/desktop-session.sh.
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QFont>
#include <QGuiApplication>
#include <QPainter>
#include <QProcess>
#include <QRasterWindow>

#include "app/panel/PanelService.h"
#include "app/snap/SnapController.h"
#include "app/snap/SnapWindow.h"
#include "platform/fake/FakePasteboard.h"
#include "platform/fake/FakeRecognizer.h"
#include "platform/fake/ManualClock.h"
#include "platform/x11/QtClock.h"
#include "platform/x11/TesseractRecognizer.h"
#include "platform/x11/X11Pasteboard.h"
#include "platform/x11/X11ScreenCapture.h"
#include "support/BenchMain.h"

namespace {

using namespace vd;

class QuietPanel final : public PanelService {
 public:
  void popup(const ClipRecord&) override {}
  void close(bool) override {}
};

template <class F>
bool spinFor(F done, int ms = 10000) {
  QDeadlineTimer deadline(ms);
  while (!done()) {
    if (deadline.hasExpired()) return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
  }
  return true;
}

// A line of text on white at the screen's top-left, as another window
// would show it.
class TextWindow final : public QRasterWindow {
 public:
  TextWindow() {
    setFlags(Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::X11BypassWindowManagerHint);
    setGeometry(0, 0, 600, 200);
  }
  int paints = 0;

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.fillRect(QRect(0, 0, 600, 200), Qt::white);
    QFont f("DejaVu Sans");
    f.setPixelSize(40);
    p.setFont(f);
    p.setPen(Qt::black);
    p.drawText(QPointF(20, 110), "Invoice 4711 total 42");
    ++paints;
  }
};

void BM_ShortcutToEveryOverlayPainted(benchmark::State& state) {
  ManualClock clock;
  X11ScreenCapture capture;
  FakeRecognizer recognizer;
  FakePasteboard board;
  QuietPanel panel;
  SnapController snap({capture, recognizer, board, panel, clock, [] { return true; }, {}, {}});
  for (auto _ : state) {
    QElapsedTimer t;
    t.start();
    snap.begin();
    const bool painted = spinFor([&] {
      if (snap.windows().empty()) return false;
      for (SnapWindow* w : snap.windows())
        if (w->paints() == 0) return false;
      return true;
    });
    state.SetIterationTime(double(t.nsecsElapsed()) / 1e9);
    if (!painted) state.SkipWithError("the overlays did not paint");
    snap.begin();
    spinFor([] { return false; }, 50);
  }
}
BENCHMARK(BM_ShortcutToEveryOverlayPainted)->UseManualTime()->Iterations(10)->Unit(benchmark::kMillisecond);

void BM_Capture600x200(benchmark::State& state) {
  TextWindow text;
  text.show();
  spinFor([&] { return text.paints > 0; });
  X11ScreenCapture capture;
  for (auto _ : state) {
    capture.hideOwn();
    std::optional<Bytes> png = capture.capture({0, 0, 600, 200});
    capture.restoreOwn();
    if (!png) state.SkipWithError("no capture");
    benchmark::DoNotOptimize(png);
  }
}
BENCHMARK(BM_Capture600x200)->Iterations(20)->Unit(benchmark::kMillisecond);

// The same line shown by another client, since our own windows are left
// out of every capture.
class ForeignText {
 public:
  ForeignText() {
    QImage picture(600, 200, QImage::Format_RGB32);
    picture.fill(Qt::white);
    QPainter p(&picture);
    QFont f("DejaVu Sans");
    f.setPixelSize(40);
    p.setFont(f);
    p.setPen(Qt::black);
    p.drawText(QPointF(20, 110), "Invoice 4711 total 42");
    p.end();
    const QString file = QStringLiteral(VD_BINARY_DIR "/snap-bench-text.png");
    picture.save(file);
    proc_.start(QStringLiteral(VD_BINARY_DIR "/tools/vd-image-window"), {file, "0", "0"});
    ready_ = spinFor([&] { return proc_.canReadLine(); });
    // Its first paint reaches the screen right after it says so.
    spinFor([] { return false; }, 200);
  }
  ~ForeignText() {
    proc_.closeWriteChannel();
    proc_.waitForFinished(2000);
  }
  bool ready() const { return ready_; }

 private:
  QProcess proc_;
  bool ready_ = false;
};

void BM_MouseUpToTextOnTheClipboard(benchmark::State& state) {
  ForeignText text;
  if (!text.ready()) state.SkipWithError("no image window");
  QtClock clock;
  X11ScreenCapture capture;
  TesseractRecognizer recognizer;
  X11Pasteboard board;
  QuietPanel panel;
  SnapController snap({capture, recognizer, board, panel, clock, [] { return true; }, {}, {}});
  for (auto _ : state) {
    snap.begin();
    spinFor([&] { return !snap.windows().empty() && snap.windows().front()->paints() > 0; });
    SnapView& v = snap.windows().front()->view();
    const std::int64_t before = board.changeCount();
    v.mouseDown({0, 0});
    v.mouseDragged({600, 200});
    QElapsedTimer t;
    t.start();
    v.mouseUp({600, 200});
    const bool landed = spinFor([&] { return board.changeCount() != before; });
    state.SetIterationTime(double(t.nsecsElapsed()) / 1e9);
    if (!landed || board.string("public.utf8-plain-text") != "Invoice 4711 total 42")
      state.SkipWithError("the text did not arrive");
  }
}
BENCHMARK(BM_MouseUpToTextOnTheClipboard)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) { return vd::bench::runBenchmarks<QGuiApplication>(argc, argv); }
