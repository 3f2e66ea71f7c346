#pragma once
// main() of a benchmark program whose code runs on a Qt event loop: the
// application object `App` is made before the runs and outlives them.
#include <benchmark/benchmark.h>

namespace vd::bench {

template <class App>
int runBenchmarks(int argc, char** argv) {
  App app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}

}  // namespace vd::bench
