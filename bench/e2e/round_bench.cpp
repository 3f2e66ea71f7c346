// The real vandrel's round menu: from an XTEST press of its shortcut to its
// window mapped, over the openings after the first (which builds the
// window); and the CPU time the open menu takes over 10 s with the pointer
// still, beside what the program takes over 10 s with the menu shut. Run it
// inside scripts/desktop-session.sh (a display and the keyring).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <vector>

#include "support/FakeKeys.h"
#include "support/VandrelHome.h"

using namespace vd;
using namespace vd::bench;

namespace {

void BM_RoundMenuOpening(benchmark::State& state) {
  const VandrelHome h("round-bench");
  FakeKeys keys;
  auto shown = [&] { return shownWindow(keys.connection(), keys.root(), "Vandrel round menu").shown; };
  auto cpuOver10s = [](pid_t pid) {
    const double before = cpuSeconds(pid);
    const auto t = WallClock::now();
    pause(10);
    return (cpuSeconds(pid) - before) / seconds(WallClock::now() - t) * 100;
  };
  for (auto _ : state) {
    const pid_t pid = h.spawn();
    h.waitReady(60);
    pause(1.0);
    keys.moveTo(800, 500);
    // What the idle program costs without the menu, to set the open
    // menu's figure against.
    state.counters["cpu_closed_percent"] = cpuOver10s(pid);
    std::vector<double> ms;
    double first = -1;
    bool failed = false;
    for (int i = 0; i < 21 && !failed; ++i) {
      // A tap opens it in click mode; the next one closes it.
      const auto pressed = WallClock::now();
      keys.down({FakeKeys::kSuperL, FakeKeys::kShiftL, FakeKeys::kV});
      while (!shown() && seconds(WallClock::now() - pressed) < 10) pause(0.0005);
      const double took = seconds(WallClock::now() - pressed) * 1000;
      keys.up({FakeKeys::kSuperL, FakeKeys::kShiftL, FakeKeys::kV});
      if (!shown()) {
        failed = true;
        break;
      }
      if (i == 0) first = took;
      else ms.push_back(took);
      pause(0.3);
      if (i == 20) break;  // the last stays open for the CPU reading
      keys.chord({FakeKeys::kSuperL, FakeKeys::kShiftL, FakeKeys::kV});
      const auto asked = WallClock::now();
      while (shown() && seconds(WallClock::now() - asked) < 10) pause(0.005);
      pause(0.2);
    }
    if (failed) {
      state.SkipWithError("the round menu did not open");
    } else {
      std::sort(ms.begin(), ms.end());
      state.counters["first_open_ms"] = first;
      state.counters["open_median_ms"] = ms[ms.size() / 2];
      state.counters["open_max_ms"] = ms.back();
      // Open, the pointer still, for 10 s.
      pause(0.5);
      state.counters["cpu_open_still_percent"] = cpuOver10s(pid);
      keys.chord({FakeKeys::kSuperL, FakeKeys::kShiftL, FakeKeys::kV});
    }
    VandrelHome::stop(pid);
  }
}
BENCHMARK(BM_RoundMenuOpening)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
