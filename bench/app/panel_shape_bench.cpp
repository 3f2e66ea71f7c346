// The window's shape from the surface's outline, as the panel sets it on
// every size it takes without a compositor: open, pop-up and closed.
#include <benchmark/benchmark.h>

#include "app/kit/OutlinePath.h"
#include "core/panel/NotchShape.h"

namespace {

void ShapeRegion(benchmark::State& state) {
  const vd::NotchShape shape{{double(state.range(0)), double(state.range(1))}, false};
  for (auto _ : state) benchmark::DoNotOptimize(vd::OutlinePath::region(shape.path(592, 0)).rectCount());
}
BENCHMARK(ShapeRegion)->Args({1112, 558})->Args({560, 104})->Args({186, 32})->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
