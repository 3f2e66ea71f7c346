// The archive at 100,000 clips, 1,000 of them images: a sealed export
// (time, and how far the process's peak memory grows while it runs) and
// the import of that file into an empty history (clips per second).

#include <benchmark/benchmark.h>

#include <cstring>
#include <fstream>
#include <random>
#include <string>

#include "StoreBenchCorpus.h"
#include "core/archive/Archive.h"
#include "core/archive/StoreArchiveHistory.h"
#include "core/store/BlobStore.h"
#include "core/store/ClipStore.h"

using namespace vd;

namespace {

constexpr int kClips = 100'000;
constexpr int kImages = 1'000;
constexpr std::size_t kImageBytes = 64 * 1024;

long kilobytes(const char* field) {
  std::ifstream in("/proc/self/status");
  std::string line;
  while (std::getline(in, line))
    if (line.rfind(field, 0) == 0) return std::stol(line.substr(std::strlen(field)));
  return 0;
}

// Sets the peak to the current size, so the next reading is the peak of
// what follows.
void resetPeak() { std::ofstream("/proc/self/clear_refs") << "5"; }

struct Disk {
  std::filesystem::path dir;
  std::unique_ptr<ClipStore> store;
  std::unique_ptr<BlobStore> blobs;
  std::unique_ptr<StoreArchiveHistory> history;

  Disk() {
    char tmpl[] = "/tmp/vd-archive-bench-XXXXXX";
    dir = ::mkdtemp(tmpl);
    store = std::make_unique<ClipStore>((dir / "history.db").string(), Bytes(32, 4), ClipStore::Tokenizer::trigram);
    blobs = std::make_unique<BlobStore>(dir / "blobs", Bytes(32, 4));
    history = std::make_unique<StoreArchiveHistory>(*store, *blobs, nullptr);
  }
  ~Disk() {
    history.reset();
    store.reset();
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
  }
};

Disk& filled() {
  static Disk d;
  static bool done = false;
  if (!done) {
    bench::Corpus corpus;
    std::mt19937 rng(7);
    d.store->transaction([&] {
      for (int i = 0; i < kClips; ++i) {
        ClipRecord c = corpus.clip(i);
        if (i % (kClips / kImages) == 0) {
          Bytes png(kImageBytes);
          for (auto& b : png) b = static_cast<std::uint8_t>(rng());
          c.kind = ClipKind::image;
          c.text = "Image";
          c.meta = "640 × 480";
          c.blobHash = "img:" + d.blobs->save(png);
        }
        d.store->insert(c, false);
      }
    });
    done = true;
  }
  return d;
}

void BM_ExportSealed(benchmark::State& state) {
  Disk& d = filled();
  const auto file = d.dir / "backup.vdarchive";
  long growth = 0;
  for (auto _ : state) {
    resetPeak();
    const long before = kilobytes("VmRSS:");
    Archive::ExportOptions o;
    o.passphrase = "a passphrase";
    o.now = 1.8e9;
    Archive::exportTo(*d.history, file, o);
    growth = std::max(growth, kilobytes("VmHWM:") - before);
  }
  state.counters["peak_growth_MB"] = double(growth) / 1024.0;
  state.counters["file_MB"] = double(std::filesystem::file_size(file)) / (1024.0 * 1024.0);
}
BENCHMARK(BM_ExportSealed)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_ImportSealed(benchmark::State& state) {
  Disk& d = filled();
  const auto file = d.dir / "import.vdarchive";
  Archive::ExportOptions o;
  o.passphrase = "a passphrase";
  Archive::exportTo(*d.history, file, o);
  std::int64_t taken = 0;
  for (auto _ : state) {
    state.PauseTiming();
    auto target = std::make_unique<Disk>();
    state.ResumeTiming();
    auto input = ArchiveInput::file(file);
    taken = Archive::importFrom(*input, std::string("a passphrase"), *target->history, {});
    state.PauseTiming();
    target.reset();
    state.ResumeTiming();
  }
  state.counters["clips"] = double(taken);
  state.counters["clips_per_s"] = benchmark::Counter(double(taken) * state.iterations(), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_ImportSealed)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
