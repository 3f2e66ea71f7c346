// Costs of the blob path: archive-key derivation, AES-GCM seal and open, an
// atomic blob save (with fsync), and what a log call costs its caller.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <cstring>
#include <filesystem>
#include <string>

#include "core/crypto/BlobVault.h"
#include "core/store/BlobStore.h"
#include "core/util/Log.h"

using namespace vd;

namespace {

std::filesystem::path scratch() {
  std::string pattern = (std::filesystem::temp_directory_path() / "vandrel-bench.XXXXXX").string();
  if (!::mkdtemp(pattern.data())) std::abort();
  return pattern;
}

void BM_ArchiveKey(benchmark::State& state) {
  const Bytes salt(16, 7);
  for (auto _ : state) benchmark::DoNotOptimize(BlobVault::archiveKey("a passphrase", salt));
}
BENCHMARK(BM_ArchiveKey)->Unit(benchmark::kMillisecond);

void BM_Seal(benchmark::State& state) {
  BlobVault vault(Bytes(32, 1));
  const Bytes plain(static_cast<std::size_t>(state.range(0)), 0x5a);
  for (auto _ : state) benchmark::DoNotOptimize(vault.seal(plain));
  state.SetBytesProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_Seal)->Arg(4 << 10)->Arg(1 << 20)->Arg(8 << 20);

void BM_Open(benchmark::State& state) {
  BlobVault vault(Bytes(32, 1));
  const Bytes sealed = vault.seal(Bytes(static_cast<std::size_t>(state.range(0)), 0x5a));
  for (auto _ : state) benchmark::DoNotOptimize(vault.open(sealed));
  state.SetBytesProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_Open)->Arg(4 << 10)->Arg(1 << 20)->Arg(8 << 20);

// Every iteration saves a new payload: seal, temporary file, fsync, rename.
void BM_BlobSaveNew(benchmark::State& state) {
  const auto dir = scratch();
  BlobStore store(dir / "blobs", Bytes(32, 2));
  Bytes plain(static_cast<std::size_t>(state.range(0)), 0);
  std::uint64_t n = 0;
  for (auto _ : state) {
    std::memcpy(plain.data(), &++n, sizeof n);
    benchmark::DoNotOptimize(store.save(plain));
  }
  state.SetBytesProcessed(state.iterations() * state.range(0));
  std::filesystem::remove_all(dir);
}
BENCHMARK(BM_BlobSaveNew)->Arg(64 << 10)->Arg(1 << 20)->Unit(benchmark::kMillisecond);

// Saving a payload that is already stored: a digest and one lstat.
void BM_BlobSaveExisting(benchmark::State& state) {
  const auto dir = scratch();
  BlobStore store(dir / "blobs", Bytes(32, 2));
  const Bytes plain(static_cast<std::size_t>(state.range(0)), 3);
  store.save(plain);
  for (auto _ : state) benchmark::DoNotOptimize(store.save(plain));
  std::filesystem::remove_all(dir);
}
BENCHMARK(BM_BlobSaveExisting)->Arg(1 << 20)->Unit(benchmark::kMicrosecond);

// What Log::info costs the calling thread; the writing happens elsewhere.
void BM_LogInfoCaller(benchmark::State& state) {
  const auto dir = scratch();
  {
    Log log(dir / Log::fileName);
    for (auto _ : state) log.info("captured clip of kind text from com.example.editor");
  }
  std::filesystem::remove_all(dir);
}
BENCHMARK(BM_LogInfoCaller);

}  // namespace

BENCHMARK_MAIN();
