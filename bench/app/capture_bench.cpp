// The longest stall of the main thread while a copied 4000 × 3000 image is
// captured: from the moment another client (xclip) starts its copy until
// the clip is stored in an encrypted history with its payload, a timer on
// the main thread due every 16 ms notes the largest gap between its
// firings. With the image encoder as the application runs it, and with
// everything on the main thread as it was before, side by side.
//
// Needs an X display: run it inside scripts/desktop-session.sh.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <QBuffer>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QGuiApplication>
#include <QImage>
#include <QProcess>
#include <QTimer>

#include <algorithm>
#include <filesystem>
#include <memory>

#include "app/model/AppModel.h"
#include "app/model/BlobStoreFiles.h"
#include "app/model/ClipStoreHistory.h"
#include "app/model/WatcherCapture.h"
#include "core/capture/TextRules.h"
#include "core/store/BlobStore.h"
#include "core/store/ClipStore.h"
#include "platform/ClipboardWatcher.h"
#include "platform/fake/FakeCaptureSettings.h"
#include "platform/fake/FakeRecognizer.h"
#include "platform/x11/QtClock.h"
#include "platform/x11/QtImageCodec.h"
#include "platform/x11/QtWorkQueue.h"
#include "platform/x11/X11Pasteboard.h"
#include "platform/x11/X11Trust.h"
#include "platform/x11/X11Workspace.h"
#include "support/BenchMain.h"

using namespace vd;

namespace {

// A screenshot-like picture: lines of text-like stripes over a gradient on
// the left, a photo's grain on the right (about 10 MB as PNG). Each copy
// differs in one pixel, so no copy is a duplicate of another.
QByteArray screenshot(int w, int h, int variant) {
  QImage image(w, h, QImage::Format_RGB32);
  std::uint32_t seed = 12345;
  for (int y = 0; y < h; ++y) {
    auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
    for (int x = 0; x < w; ++x) {
      seed = seed * 1103515245u + 12345u;
      const int grain = x > w / 2 ? int(seed >> 27) : 0;
      line[x] = (y / 24) % 3 == 0 && (x / 6) % 4 != 0
                    ? qRgb(30, 30, 30)
                    : qRgb(x * 255 / w, y * 255 / h, 200 - grain);
    }
  }
  image.setPixel(0, 0, qRgb(variant & 255, 0, 0));
  QByteArray out;
  QBuffer buffer(&out);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "PNG");
  return out;
}

struct Road {
  std::filesystem::path dir =
      std::filesystem::temp_directory_path() / ("vd-capture-bench-" + std::to_string(::getpid()));
  X11Pasteboard pb;
  X11Workspace ws;
  X11Trust trust;
  QtClock clock;
  QtImageCodec codec;
  FakeCaptureSettings settings;
  FakeRecognizer recognizer;
  std::unique_ptr<QtWorkQueue> encoder;
  std::unique_ptr<QtWorkQueue> payloads;
  std::unique_ptr<ClipboardWatcher> watcher;
  std::unique_ptr<WatcherCapture> capture;
  std::unique_ptr<AppModel> model;

  explicit Road(bool offMainThread) {
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    if (offMainThread) {
      encoder = std::make_unique<QtWorkQueue>();
      payloads = std::make_unique<QtWorkQueue>();
    }
    watcher = std::make_unique<ClipboardWatcher>(ClipboardWatcher::Deps{
        pb, ws, trust, clock, codec, settings, TextRules::standard(), [](std::string_view) {}, encoder.get()});
    capture = std::make_unique<WatcherCapture>(*watcher, pb, recognizer);
    const Bytes key(32, 0x42);
    AppModel::Parts parts;
    parts.store = std::make_unique<ClipStoreHistory>(
        std::make_unique<ClipStore>((dir / "history.db").string(), key, ClipStore::Tokenizer::trigram));
    parts.blobs = std::make_unique<BlobStoreFiles>(std::make_unique<BlobStore>(dir / "blobs", key));
    parts.capture = capture.get();
    parts.clock = &clock;
    parts.payloads = payloads.get();
    model = std::make_unique<AppModel>(std::move(parts));
    watcher->setOwner(model.get());
    model->start();
  }
  ~Road() {
    watcher->setOwner(nullptr);
    payloads.reset();  // a save still running writes through the model's blob files
    model.reset();
    watcher.reset();
    encoder.reset();
    std::filesystem::remove_all(dir);
  }
};

void spin(int ms) {
  QEventLoop loop;
  QTimer::singleShot(ms, &loop, &QEventLoop::quit);
  loop.exec();
}

void BM_ImageCaptureStall(benchmark::State& state) {
  const bool offMainThread = state.range(0) != 0;
  Road road(offMainThread);
  spin(300);
  double worst = 0, slowestStore = 0;
  int n = 0;
  std::size_t pngBytes = 0;
  for (auto _ : state) {
    state.PauseTiming();
    const QByteArray png = screenshot(4000, 3000, ++n);
    pngBytes = std::size_t(png.size());
    const int before = road.model->totalCount();
    state.ResumeTiming();

    QProcess xclip;
    xclip.start("xclip", {"-selection", "clipboard", "-t", "image/png", "-i"});
    xclip.waitForStarted(5000);
    xclip.write(png);
    xclip.closeWriteChannel();

    QElapsedTimer since, begun;
    since.start();
    begun.start();
    double longest = 0;
    QEventLoop loop;
    QTimer beat;
    beat.setTimerType(Qt::PreciseTimer);
    QObject::connect(&beat, &QTimer::timeout, &loop, [&] {
      longest = std::max(longest, double(since.nsecsElapsed()) / 1e6);
      since.restart();
      if (road.model->totalCount() != before || begun.elapsed() > 30000) loop.quit();
    });
    beat.start(16);
    loop.exec();
    // The last stretch: from the last beat to the clip stored.
    longest = std::max(longest, double(since.nsecsElapsed()) / 1e6);
    const double stored = double(begun.nsecsElapsed()) / 1e9;
    state.SetIterationTime(stored);
    // The beat itself waits 16 ms between firings: the stall is what is
    // beyond that.
    worst = std::max(worst, longest - 16);
    slowestStore = std::max(slowestStore, stored);
    if (road.model->totalCount() == before) state.SkipWithError("the image was not stored");
    xclip.waitForFinished(5000);
  }
  state.counters["max_stall_ms"] = worst;
  state.counters["slowest_store_ms"] = slowestStore * 1000;
  state.counters["png_MB"] = double(pngBytes) / 1e6;
}
BENCHMARK(BM_ImageCaptureStall)
    ->ArgName("off_main_thread")
    ->Arg(0)
    ->Arg(1)
    ->Iterations(5)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) { return vd::bench::runBenchmarks<QGuiApplication>(argc, argv); }
