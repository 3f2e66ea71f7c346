// The local runtime's own costs over vd-model-server (ready at once): from
// a stopped runtime until a request's body runs (launch, health probes,
// the listener check), and the listener check alone.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>

#include "core/ai/LocalRuntime.h"

using namespace vd;

namespace {

LocalRuntimeConfig config(const std::filesystem::path& dir) {
  std::filesystem::create_directories(dir);
  std::ofstream(dir / "model.gguf") << "{}";
  LocalRuntimeConfig c;
  c.executable = VD_BINARY_DIR "/tools/vd-model-server";
  c.modelPath = dir / "model.gguf";
  return c;
}

void BM_WithServerFromStopped(benchmark::State& state) {
  const auto dir = std::filesystem::temp_directory_path() / "vandrel-runtime-bench";
  LocalRuntime r(config(dir));
  for (auto _ : state) {
    r.withServer([](int port, const std::string&) { return port; });
    state.PauseTiming();
    r.stopAndWait();
    state.ResumeTiming();
  }
  std::filesystem::remove_all(dir);
}
BENCHMARK(BM_WithServerFromStopped)->Unit(benchmark::kMillisecond)->Iterations(10)->Repetitions(3)->ReportAggregatesOnly(true);

void BM_ListenerCheck(benchmark::State& state) {
  const auto dir = std::filesystem::temp_directory_path() / "vandrel-runtime-bench-check";
  LocalRuntime r(config(dir));
  const auto server = r.ensureRunning();
  const pid_t pid = *r.processID();
  for (auto _ : state) benchmark::DoNotOptimize(LocalRuntime::listensOn(pid, server.port));
  r.stopAndWait();
  std::filesystem::remove_all(dir);
}
BENCHMARK(BM_ListenerCheck)->Unit(benchmark::kMicrosecond)->Repetitions(3)->ReportAggregatesOnly(true);

}  // namespace

BENCHMARK_MAIN();
