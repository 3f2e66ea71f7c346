// The model downloader's costs: a 1 GiB download from vd-download-server
// over loopback (time to the last byte, and how far resident memory grows
// meanwhile), and the install's SHA-256 of a 2.5 GB file already in the
// page cache.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <string>

#include "../../tests/support/DownloadServer.h"
#include "core/ai/ModelDownloader.h"

namespace {

namespace fs = std::filesystem;
using SteadyClock = std::chrono::steady_clock;

std::int64_t residentBytes() {
  std::ifstream in("/proc/self/statm");
  long pages = 0, resident = 0;
  in >> pages >> resident;
  return static_cast<std::int64_t>(resident) * ::sysconf(_SC_PAGESIZE);
}

void BM_Download1GiB(benchmark::State& state) {
  const fs::path dir = fs::temp_directory_path() / ("vd-download-bench-" + std::to_string(::getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir);
  vd::test::DownloadServer::Options o;
  o.size = 1ull << 30;
  vd::test::DownloadServer server(dir, o);
  const vd::LocalModel model = server.model(server.url());
  double growth = 0;
  for (auto _ : state) {
    fs::remove_all(dir / "Models");
    vd::ModelDownloader downloader{vd::ModelStore(dir / "Models")};
    std::mutex mutex;
    std::condition_variable changed;
    std::optional<SteadyClock::time_point> lastByte;
    bool installed = false, failed = false;
    const std::int64_t before = residentBytes();
    std::int64_t peak = before;
    downloader.setOnState([&](const vd::LocalModel&, const vd::ModelState& s) {
      std::lock_guard<std::mutex> lock(mutex);
      peak = std::max(peak, residentBytes());
      if (s.kind == vd::ModelState::Kind::verifying) lastByte = SteadyClock::now();
      installed = s.kind == vd::ModelState::Kind::installed;
      failed = s.kind == vd::ModelState::Kind::failed;
      changed.notify_all();
    });
    const auto start = SteadyClock::now();
    downloader.start(model);
    std::unique_lock<std::mutex> lock(mutex);
    changed.wait(lock, [&] { return installed || failed; });
    if (failed || !lastByte) {
      state.SkipWithError("the download failed");
      break;
    }
    state.SetIterationTime(std::chrono::duration<double>(*lastByte - start).count());
    growth = static_cast<double>(peak - before) / 1e6;
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * model.bytes);
  state.counters["rss_growth_MB"] = growth;
  fs::remove_all(dir);
}
BENCHMARK(BM_Download1GiB)->UseManualTime()->Iterations(2)->Unit(benchmark::kMillisecond);

void BM_Sha256OfCachedFile(benchmark::State& state) {
  // tmpfs is the page cache itself.
  const fs::path base = fs::exists("/dev/shm") ? fs::path("/dev/shm") : fs::temp_directory_path();
  const fs::path file = base / ("vd-sha-bench-" + std::to_string(::getpid()));
  const auto size = static_cast<std::size_t>(state.range(0));
  {
    std::ofstream out(file, std::ios::binary);
    std::string piece(4 << 20, '\0');
    for (std::size_t i = 0; i < piece.size(); ++i) piece[i] = static_cast<char>(i * 2654435761u >> 13);
    for (std::size_t written = 0; written < size; written += piece.size()) {
      out.write(piece.data(), static_cast<std::streamsize>(std::min(piece.size(), size - written)));
    }
  }
  for (auto _ : state) {
    auto digest = vd::ModelDownloader::sha256(file);
    if (!digest) state.SkipWithError("the file could not be read");
    benchmark::DoNotOptimize(digest);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * state.range(0));
  fs::remove(file);
}
BENCHMARK(BM_Sha256OfCachedFile)->Arg(2'500'000'000)->Iterations(2)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
