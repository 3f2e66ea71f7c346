// How long the installed check takes: it stats the file and reads the
// one-line marker, never the model's data.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "core/ai/LocalModel.h"
#include "core/ai/ModelStore.h"

namespace {

void BM_IsInstalled(benchmark::State& state) {
  namespace fs = std::filesystem;
  const fs::path root = fs::temp_directory_path() / ("vd-store-bench-" + std::to_string(::getpid()));
  fs::remove_all(root);
  const vd::LocalModel model{"m", "M", "", "m.gguf", "https://models.test/m.gguf", 64 << 20,
                             std::string(64, 'd'), "MIT", 1, 0};
  const vd::ModelStore store(root);
  fs::create_directories(*store.directory(model));
  {
    std::ofstream out(*store.fileURL(model), std::ios::binary);
    out.seekp((64 << 20) - 1);
    out.put('\0');
  }
  store.writeMarker(model);
  bool installed = false;
  for (auto _ : state) {
    installed = store.isInstalled(model);
    benchmark::DoNotOptimize(installed);
  }
  if (!installed) state.SkipWithError("the model does not read as installed");
  fs::remove_all(root);
}
BENCHMARK(BM_IsInstalled)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
