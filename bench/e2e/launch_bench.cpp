// The real vandrel's launch over an encrypted history of 100,000 clips:
// from the process's start to ready (history open, first list loaded,
// shortcuts bound, the event loop turning), a second launch's whole round
// trip, and the resident memory after start. Ready is when the instance
// socket answers: the first instance serves it only once start-up is over.
// Run it inside scripts/desktop-session.sh (a display and the keyring).
#include <benchmark/benchmark.h>

#include <algorithm>

#include "support/VandrelHome.h"

using namespace vd;
using namespace vd::bench;

namespace {

constexpr int kClips = 100'000;

VandrelHome& home() {
  static VandrelHome h("launch-bench", kClips);
  return h;
}

// One launch: start to ready, the resident memory then, a second launch's
// round trip, and the quit.
struct Launch {
  double ready = -1;
  double second = -1;
  long rssKiB = -1;
};

Launch launchOnce() {
  VandrelHome& h = home();
  Launch out;
  const auto t0 = WallClock::now();
  const pid_t pid = h.spawn();
  // A no-op switch: the answer itself is the sign of readiness.
  h.waitReady(30);
  out.ready = seconds(WallClock::now() - t0);
  out.rssKiB = residentKiB(pid);

  const auto t1 = WallClock::now();
  const pid_t second = h.spawn({"--bench-ping"});
  int status = 0;
  ::waitpid(second, &status, 0);
  out.second = seconds(WallClock::now() - t1);

  VandrelHome::stop(pid);
  return out;
}

void BM_LaunchToReady(benchmark::State& state) {
  home();
  double worstRss = 0;
  for (auto _ : state) {
    const Launch l = launchOnce();
    state.SetIterationTime(l.ready);
    worstRss = std::max(worstRss, double(l.rssKiB) / 1024.0);
    state.counters["second_launch_ms"] = benchmark::Counter(l.second * 1000, benchmark::Counter::kAvgIterations);
  }
  state.counters["rss_MiB_max"] = worstRss;
}
BENCHMARK(BM_LaunchToReady)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace

BENCHMARK_MAIN();
