// What the clipboard watcher costs while nothing is copied (CPU time of the
// whole process over a stretch of watching, from getrusage), and how long a
// copy by another client takes to be stored in an encrypted history.
//
// Needs an X display: run it inside scripts/desktop-session.sh.
// VD_WATCHER_IDLE_SECONDS shortens the idle stretch (default 60).
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <QDeadlineTimer>
#include <QGuiApplication>
#include <QEventLoop>
#include <QProcess>
#include <QTimer>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <vector>

#include "core/capture/TextRules.h"
#include "core/store/ClipStore.h"
#include "platform/CaptureSink.h"
#include "platform/ClipboardWatcher.h"
#include "platform/fake/FakeCaptureSettings.h"
#include "platform/x11/QtClock.h"
#include "platform/x11/QtImageCodec.h"
#include "platform/x11/X11Pasteboard.h"
#include "platform/x11/X11Trust.h"
#include "platform/x11/X11Workspace.h"
#include "support/BenchMain.h"

using namespace vd;

namespace {

// Stores every clip in an encrypted history, as the application model does
// (de-duplicated by fingerprint).
struct StoringSink final : CaptureSink {
  std::filesystem::path dir =
      std::filesystem::temp_directory_path() / ("vd-watcher-bench-" + std::to_string(::getpid()));
  std::unique_ptr<ClipStore> store;
  int clips = 0;
  StoringSink() {
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    store = std::make_unique<ClipStore>((dir / "history.db").string(), Bytes(32, 0x42), ClipStore::Tokenizer::trigram);
  }
  ~StoringSink() override {
    store.reset();
    std::filesystem::remove_all(dir);
  }
  void captured(ClipRecord r, std::int64_t) override {
    store->insert(r, true);
    ++clips;
  }
  void secretNotSaved(const std::string&, std::int64_t) override {}
  void setCaptureBlocked(bool) override {}
};

struct Live {
  X11Pasteboard pb;
  X11Workspace ws;
  X11Trust trust;
  QtClock clock;
  QtImageCodec codec;
  FakeCaptureSettings settings;
  StoringSink sink;
  ClipboardWatcher watcher{
      ClipboardWatcher::Deps{pb, ws, trust, clock, codec, settings, TextRules::standard(), [](std::string_view) {}}};
  Live() {
    watcher.setOwner(&sink);
    watcher.start();
  }
};

double cpuSeconds() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) + (u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

// Runs the event loop, sleeping while nothing happens, for `ms`.
void spin(int ms) {
  QEventLoop loop;
  QTimer::singleShot(ms, &loop, &QEventLoop::quit);
  loop.exec();
}

void BM_WatcherIdle(benchmark::State& state) {
  const char* env = std::getenv("VD_WATCHER_IDLE_SECONDS");
  const int seconds = env ? std::max(1, std::atoi(env)) : 60;
  Live live;
  spin(500);  // past start-up
  for (auto _ : state) {
    const double cpu0 = cpuSeconds();
    const auto start = std::chrono::steady_clock::now();
    spin(seconds * 1000);
    const double wallSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const double cpu = cpuSeconds() - cpu0;
    state.SetIterationTime(wallSeconds);
    state.counters["cpu_ms"] = cpu * 1000;
    state.counters["cpu_percent_of_core"] = 100.0 * cpu / wallSeconds;
    state.counters["clips"] = live.sink.clips;
  }
}
BENCHMARK(BM_WatcherIdle)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);

// From the moment the new owner's claim reaches us (the change count moves;
// the check below looks every millisecond) to the clip stored.
void BM_CopyToStored(benchmark::State& state) {
  Live live;
  spin(300);
  std::vector<double> delays;
  int n = 0;
  using Steady = std::chrono::steady_clock;
  for (auto _ : state) {
    const int before = live.sink.clips;
    const std::int64_t count = live.pb.changeCount();
    std::optional<Steady::time_point> copied;
    QProcess xclip;
    xclip.start("xclip", {"-selection", "clipboard", "-i"});
    xclip.waitForStarted(5000);
    xclip.write(QByteArray("benchmark copy ") + QByteArray::number(++n));
    xclip.closeWriteChannel();
    const auto begun = Steady::now();
    QEventLoop loop;
    QTimer check;
    QObject::connect(&check, &QTimer::timeout, &loop, [&] {
      if (!copied && live.pb.changeCount() != count) copied = Steady::now();
      if (live.sink.clips != before || Steady::now() - begun > std::chrono::seconds(3)) loop.quit();
    });
    check.start(1);
    loop.exec();
    const auto stored = Steady::now();
    const double d = std::chrono::duration<double>(stored - copied.value_or(begun)).count();
    delays.push_back(d);
    state.SetIterationTime(d);
    xclip.waitForFinished(2000);
  }
  std::sort(delays.begin(), delays.end());
  state.counters["max_ms"] = delays.back() * 1000;
  state.counters["p95_ms"] = delays[std::min(delays.size() - 1, delays.size() * 95 / 100)] * 1000;
  state.counters["median_ms"] = delays[delays.size() / 2] * 1000;
  state.counters["clips"] = live.sink.clips;
}
BENCHMARK(BM_CopyToStored)->Iterations(20)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) { return vd::bench::runBenchmarks<QGuiApplication>(argc, argv); }
