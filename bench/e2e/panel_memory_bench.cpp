// The real vandrel's resident memory once its panel has been opened by
// its shortcut and its list scrolled, over an encrypted history of 0 and of
// 100,000 clips: what a large history costs while the panel shows it.
// Run it inside scripts/desktop-session.sh (a display and the keyring).
#include <benchmark/benchmark.h>

#include "support/FakeKeys.h"
#include "support/VandrelHome.h"

using namespace vd;
using namespace vd::bench;

namespace {

void BM_PanelOpenAndScrolled(benchmark::State& state) {
  const VandrelHome h("panel-memory-bench", int(state.range(0)));
  FakeKeys keys;
  for (auto _ : state) {
    const pid_t pid = h.spawn();
    h.waitReady(60);
    const long readyKiB = residentKiB(pid);
    keys.chord({FakeKeys::kSuperL, FakeKeys::kV});
    ShownWindow p;
    const auto t1 = WallClock::now();
    while (!(p = shownWindow(keys.connection(), keys.root(), "Vandrel")).shown && seconds(WallClock::now() - t1) < 10)
      pause(0.02);
    if (!p.shown) {
      state.SkipWithError("the panel did not open");
    } else {
      // Over the list, then a long way down and part of the way back.
      keys.moveTo(p.x + 400, p.y + 300);
      pause(0.6);
      for (int i = 0; i < 240; ++i) {
        keys.click(i < 200 ? 5 : 4);
        pause(0.005);
      }
      pause(1.0);
      state.counters["rss_ready_MiB"] = double(readyKiB) / 1024.0;
      state.counters["rss_open_scrolled_MiB"] = double(residentKiB(pid)) / 1024.0;
    }
    VandrelHome::stop(pid);
  }
}
BENCHMARK(BM_PanelOpenAndScrolled)->Arg(0)->Arg(100'000)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
