// The preview's pictures: a 4000 x 3000 PNG clip from the request to its
// decoded picture (decrypted from the encrypted blob files on disk, decoded
// at most 2048 px), a request the cache answers, and the main thread's
// longest stall while 20 image clips are selected one after the other in
// the real preview pane, each shown until its picture has arrived.
//
// The last needs a display: run it inside scripts/desktop-session.sh.
#include <benchmark/benchmark.h>

#include <QBuffer>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QImage>
#include <QImageReader>
#include <QPainter>
#include <QQmlApplicationEngine>
#include <QQmlComponent>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <memory>

#include "app/model/AppModel.h"
#include "app/model/BlobStoreFiles.h"
#include "app/model/ClipStoreHistory.h"
#include "app/panel/PanelShell.h"
#include "app/preview/ClipImageProvider.h"
#include "app/preview/ClipImages.h"
#include "core/store/BlobStore.h"
#include "core/store/ClipStore.h"
#include "platform/x11/QtClock.h"

using namespace vd;

namespace {

std::filesystem::path folder() {
  static const std::filesystem::path dir = [] {
    char tmpl[] = "/tmp/vd-preview-bench-XXXXXX";
    return std::filesystem::path(::mkdtemp(tmpl));
  }();
  return dir;
}

// A photograph-like picture: gradients and noise, so it compresses like one.
Bytes photo(int w, int h, int seed) {
  QImage image(w, h, QImage::Format_RGB32);
  std::uint32_t s = 2463534242u + std::uint32_t(seed);
  for (int y = 0; y < h; ++y) {
    auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
    for (int x = 0; x < w; ++x) {
      s ^= s << 13;
      s ^= s >> 17;
      s ^= s << 5;
      line[x] = qRgb((x * 255 / w + int(s & 15)) & 255, (y * 255 / h + int((s >> 4) & 15)) & 255,
                     (seed * 40 + int((s >> 8) & 31)) & 255);
    }
  }
  QByteArray out;
  QBuffer b(&out);
  b.open(QIODevice::WriteOnly);
  image.save(&b, "PNG");
  return Bytes(out.begin(), out.end());
}

const Bytes kKey(32, 5);

struct Blobs {
  BlobStoreFiles files{std::make_unique<BlobStore>(folder() / "blobs", kKey)};
  std::string big = files.save(photo(4000, 3000, 1));
};

Blobs& blobs() {
  static Blobs b;
  return b;
}

ClipRecord imageClip(std::int64_t id, const std::string& blob) {
  ClipRecord r;
  r.id = id;
  r.kind = ClipKind::image;
  r.blobHash = "img:" + blob;
  return r;
}

void BM_PictureFromRequest(benchmark::State& state) {
  Blobs& b = blobs();
  for (auto _ : state) {
    ClipImages images(&b.files);
    images.remember(imageClip(1, b.big));
    auto picture = images.load(1);
    if (!picture || picture->width() != 2048) state.SkipWithError("no picture");
    benchmark::DoNotOptimize(picture);
  }
  state.SetLabel("4000 x 3000 PNG, decrypted and decoded to 2048 x 1536");
}
BENCHMARK(BM_PictureFromRequest)->Unit(benchmark::kMillisecond)->Iterations(8);

// The same road through Qt's own PNG reader (libpng, a row at a time), as
// the preview decoded before: the figure to set the one above against at
// the same load.
void BM_PictureFromRequestByQtsReader(benchmark::State& state) {
  Blobs& b = blobs();
  for (auto _ : state) {
    auto plain = b.files.load(b.big);
    QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char*>(plain->data()), qsizetype(plain->size()));
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    reader.setAllocationLimit(0);
    QImage picture = reader.read().scaled(ClipImages::kLongestSide, ClipImages::kLongestSide, Qt::KeepAspectRatio,
                                          Qt::SmoothTransformation);
    if (picture.width() != 2048) state.SkipWithError("no picture");
    benchmark::DoNotOptimize(picture);
  }
  state.SetLabel("the same, by QImageReader");
}
BENCHMARK(BM_PictureFromRequestByQtsReader)->Unit(benchmark::kMillisecond)->Iterations(8);

void BM_PictureFromCache(benchmark::State& state) {
  Blobs& b = blobs();
  ClipImages images(&b.files);
  images.remember(imageClip(1, b.big));
  images.load(1);
  for (auto _ : state) benchmark::DoNotOptimize(images.load(1));
}
BENCHMARK(BM_PictureFromCache)->Unit(benchmark::kMicrosecond);

// The pane over a model on the encrypted history with 21 image clips of
// 2400 x 1800: one to warm up, then 20 selected one after the other, each
// once its predecessor's picture is on show.
void BM_MainThreadWhileSelectingImages(benchmark::State& state) {
  if (!QGuiApplication::instance()) {
    state.SkipWithError("needs a display");
    return;
  }
  const auto dir = folder() / "pane";
  std::filesystem::create_directories(dir);
  auto db = std::make_unique<ClipStore>((dir / "history.db").string(), kKey, ClipStore::Tokenizer::trigram);
  auto files = std::make_unique<BlobStoreFiles>(std::make_unique<BlobStore>(dir / "blobs", kKey));
  for (int i = 0; i < 21; ++i) {
    ClipRecord r = imageClip(0, files->save(photo(2400, 1800, i + 2)));
    r.created = 1'800'000'000 + i;
    r.meta = "2400 × 1800";
    db->insert(r, false);
  }
  QtClock clock;
  AppModel::Parts parts;
  parts.store = std::make_unique<ClipStoreHistory>(std::move(db));
  parts.blobs = std::move(files);
  parts.clock = &clock;
  AppModel model(std::move(parts));
  model.reload();

  QQmlApplicationEngine engine;
  PanelShell::registerTypes(engine);
  engine.addImageProvider(ClipImageProvider::kProviderName, new ClipImageProvider(model.sharedImages()));
  QQuickWindow window;
  window.resize(700, 460);
  QQmlComponent component(&engine);
  component.setData("import QtQuick\nimport Vandrel\nPreviewPane { width: 700; height: 460 }", QUrl());
  auto* pane = qobject_cast<QQuickItem*>(
      component.createWithInitialProperties({{"appModel", QVariant::fromValue<QObject*>(&model)}}));
  if (!pane) {
    state.SkipWithError(component.errorString().toStdString().c_str());
    return;
  }
  pane->setParentItem(window.contentItem());
  window.show();

  auto pictureShown = [&] {
    auto* picture = pane->findChild<QQuickItem*>("picture");
    return picture && picture->property("status").toInt() == 1;
  };
  std::vector<std::int64_t> ids;
  for (const auto& c : model.clips()) ids.push_back(c.id);
  // Not measured: the window's first frames (its GL context is made then)
  // and the image view's first making, with a picture that is not among
  // the twenty afterwards, until frames with it on show have been swapped:
  // the first of them compiles the shaders that draw it, which took the
  // main thread 80-200 ms, waiting for the render thread, inside what was
  // meant to be an idle second.
  std::atomic<int> swaps{0};
  QObject::connect(&window, &QQuickWindow::frameSwapped, [&] { ++swaps; });
  QElapsedTimer warm;
  warm.start();
  while (swaps == 0 && warm.elapsed() < 10000) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
  model.setSelection(ids.back());
  while (!pictureShown() && warm.elapsed() < 20000) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
  const int shownAt = swaps;
  while (swaps < shownAt + 3 && warm.elapsed() < 25000) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
  ids.pop_back();

  for (auto _ : state) {
    // The longest time between two turns of the event loop, watched by a
    // timer that asks to run every millisecond.
    QElapsedTimer sinceTurn;
    qint64 longest = 0;
    QTimer watch;
    watch.setInterval(1);
    QObject::connect(&watch, &QTimer::timeout, [&] {
      longest = std::max(longest, sinceTurn.nsecsElapsed());
      sinceTurn.restart();
    });
    sinceTurn.start();
    watch.start();
    // The same watch over an idle second first: what the machine's load
    // alone costs the loop.
    QElapsedTimer idle;
    idle.start();
    while (idle.elapsed() < 1000) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    const qint64 idleLongest = longest;
    longest = 0;
    for (auto id : ids) {
      model.setSelection(id);
      QElapsedTimer wait;
      wait.start();
      while (!pictureShown() && wait.elapsed() < 10000) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
      // A frame or two with the picture on show.
      while (wait.elapsed() < 50) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    watch.stop();
    state.counters["longest_stall_ms"] = double(longest) / 1e6;
    state.counters["pictures"] = double(ids.size());
    state.counters["idle_longest_ms"] = double(idleLongest) / 1e6;
  }
  delete pane;
}
BENCHMARK(BM_MainThreadWhileSelectingImages)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

int main(int argc, char** argv) {
  std::unique_ptr<QGuiApplication> app;
  if (qEnvironmentVariableIsSet("DISPLAY")) {
    PanelShell::prepare();
    app = std::make_unique<QGuiApplication>(argc, argv);
  }
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  std::error_code ec;
  std::filesystem::remove_all(folder(), ec);
  return 0;
}
