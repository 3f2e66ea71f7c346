// How soon the panel shows: from an XTEST press of its shortcut (Super+V)
// to the first frame the open panel's window swaps, over an encrypted
// history of 100,000 clips, with the application's own panel, model, store
// and hot keys. The first opening (window, GL context and views made) and
// the median of 20 later ones.
//
// Needs a display and the keyring: run it inside scripts/desktop-session.sh.
#include <benchmark/benchmark.h>

#include <QElapsedTimer>

#include <algorithm>
#include <atomic>
#include <vector>

#include "support/PanelRig.h"

using namespace vd;
using namespace vd::bench;

namespace {

std::filesystem::path home;

void BM_ShortcutToFirstFrame(benchmark::State& state) {
  PanelRig app(home);
  FakeKeys keyboard;
  std::vector<double> ms;
  for (auto _ : state) {
    if (!spinUntil([&] { return app.panel.mode() == PanelMode::closed && !(app.window() && app.window()->isVisible()); },
                   5000)) {
      state.SkipWithError("the panel did not close");
      break;
    }
    QElapsedTimer t;
    std::atomic<qint64> swapped{-1};
    std::atomic<bool> open{false};
    // Frames are swapped on the render thread; the mode is the main thread's.
    const QMetaObject::Connection opened = QObject::connect(&app.panel.state(), &PanelState::modeChanged, [&] {
      if (app.panel.mode() == PanelMode::open) open = true;
    });
    QMetaObject::Connection seen;
    // Made at the first opening, so looked for on the way.
    auto watch = [&] {
      if (seen || !app.window()) return;
      seen = QObject::connect(app.window(), &QQuickWindow::frameSwapped, app.window(), [&] {
        if (swapped.load() < 0 && open.load()) swapped = t.nsecsElapsed();
      }, Qt::DirectConnection);
    };
    watch();
    t.start();
    keyboard.chord({FakeKeys::kSuperL, FakeKeys::kV});
    const bool shown = spinUntil([&] {
      watch();
      return swapped.load() >= 0;
    }, 10000);
    QObject::disconnect(seen);
    QObject::disconnect(opened);
    if (!shown) {
      state.SkipWithError("no frame of the open panel");
      break;
    }
    ms.push_back(double(swapped.load()) / 1e6);
    state.SetIterationTime(double(swapped.load()) / 1e9);
    // Grown, then closed by the shortcut again.
    spinUntil([] { return false; }, 600);
    keyboard.chord({FakeKeys::kSuperL, FakeKeys::kV});
  }
  if (ms.empty()) return;
  state.counters["first_ms"] = ms.front();
  std::vector<double> later(ms.begin() + 1, ms.end());
  if (!later.empty()) {
    std::nth_element(later.begin(), later.begin() + later.size() / 2, later.end());
    state.counters["median_later_ms"] = later[later.size() / 2];
  }
}
BENCHMARK(BM_ShortcutToFirstFrame)->UseManualTime()->Iterations(21)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) { return runPanelBenchmarks(argc, argv, "panel-bench", home); }
