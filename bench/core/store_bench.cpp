// The history's search as the panel runs it (limit 200, no filter), over an
// encrypted store and over a plain one with the same schema and the same
// clips, the size of both files against the text they hold, and the insert
// rate with de-duplication. 100,000 clips always;
// 1,000,000 when VD_BENCH_MILLION=1 is set (building takes minutes).
//
// Each search benchmark runs one pass of many queries and reports the median
// and the 95th percentile of the single queries in milliseconds, for both
// stores, and the ratio of the encrypted median to the plain one.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <cstdio>
#include <filesystem>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "core/StoreBenchCorpus.h"
#include "core/store/ClipStore.h"

using namespace vd;
using vd::bench::Corpus;

namespace {

using Clock = std::chrono::steady_clock;

struct Histories {
  std::filesystem::path folder;
  std::unique_ptr<ClipStore> encrypted, plain;
  std::int64_t textBytes = 0, encryptedBytes = 0, plainBytes = 0;
  ~Histories() {
    encrypted.reset();
    plain.reset();
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
  }
};

// Returns the bytes of text the clips hold.
std::int64_t fill(ClipStore& store, std::int64_t clips) {
  Corpus corpus;
  const std::int64_t batch = 10000;
  std::int64_t text = 0;
  for (std::int64_t start = 0; start < clips; start += batch) {
    store.transaction([&] {
      for (std::int64_t i = start; i < std::min(clips, start + batch); ++i) {
        const auto r = corpus.clip(i);
        text += static_cast<std::int64_t>(r.text.size());
        store.insert(r, true);
      }
    });
  }
  return text;
}

// Never destroyed by itself: the stores must close before the encrypting
// layer's own statics go, so a handler registered after the first open
// (and so run before those are destroyed) closes them and removes the files.
std::map<std::int64_t, std::unique_ptr<Histories>>& built() {
  static auto* b = new std::map<std::int64_t, std::unique_ptr<Histories>>;
  return *b;
}

Histories& histories(std::int64_t clips) {
  auto& h = built()[clips];
  if (h) return *h;
  h = std::make_unique<Histories>();
  std::string pattern = (std::filesystem::temp_directory_path() / "vandrel-store-bench.XXXXXX").string();
  if (!::mkdtemp(pattern.data())) std::abort();
  h->folder = pattern;
  const auto t0 = Clock::now();
  h->encrypted = std::make_unique<ClipStore>((h->folder / "encrypted.db").string(),
                                             Bytes(32, 0x42), ClipStore::Tokenizer::trigram);
  static const bool cleanup = [] { return std::atexit([] { built().clear(); }) == 0; }();
  (void)cleanup;
  h->textBytes = fill(*h->encrypted, clips);
  const auto t1 = Clock::now();
  h->plain = std::make_unique<ClipStore>((h->folder / "plain.db").string(), std::nullopt,
                                         ClipStore::Tokenizer::trigram);
  fill(*h->plain, clips);
  const auto t2 = Clock::now();
  // Searched as the application finds it: reopened from the closed file.
  h->encrypted.reset();
  h->plain.reset();
  h->encrypted = std::make_unique<ClipStore>((h->folder / "encrypted.db").string(),
                                             Bytes(32, 0x42), ClipStore::Tokenizer::trigram);
  h->plain = std::make_unique<ClipStore>((h->folder / "plain.db").string(), std::nullopt,
                                         ClipStore::Tokenizer::trigram);
  // Closed once, so the log is checkpointed into the files.
  h->encryptedBytes = ClipStore::fileSize((h->folder / "encrypted.db").string());
  h->plainBytes = ClipStore::fileSize((h->folder / "plain.db").string());
  std::fprintf(stderr, "built %lld clips: encrypted %.1f s (%lld bytes), plain %.1f s (%lld bytes)\n",
               static_cast<long long>(clips), std::chrono::duration<double>(t1 - t0).count(),
               static_cast<long long>(h->encryptedBytes),
               std::chrono::duration<double>(t2 - t1).count(),
               static_cast<long long>(h->plainBytes));
  return *h;
}

struct Figures {
  double median = 0, p95 = 0;
};

Figures figures(std::vector<double> ms) {
  std::sort(ms.begin(), ms.end());
  return {ms[ms.size() / 2], ms[std::min(ms.size() - 1, ms.size() * 95 / 100)]};
}

double timedSearch(ClipStore& store, const std::string& term) {
  const auto t0 = Clock::now();
  benchmark::DoNotOptimize(store.search(term, {}, 200));
  return std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
}

// Both stores answer the same queries in turn, so cache and clock effects
// fall on both alike.
void searchBoth(benchmark::State& state, const std::vector<std::string>& terms) {
  auto& h = histories(state.range(0));
  for (const auto& t : terms) {  // warm both page caches
    timedSearch(*h.encrypted, t);
    timedSearch(*h.plain, t);
  }
  std::vector<double> enc, plain;
  std::size_t hits = 0;
  for (auto _ : state) {
    for (int round = 0; round < 3; ++round) {
      for (const auto& t : terms) {
        enc.push_back(timedSearch(*h.encrypted, t));
        plain.push_back(timedSearch(*h.plain, t));
      }
    }
    for (const auto& t : terms) hits += h.encrypted->search(t, {}, 200).size();
  }
  const auto e = figures(enc), p = figures(plain);
  state.counters["enc_median_ms"] = e.median;
  state.counters["enc_p95_ms"] = e.p95;
  state.counters["plain_median_ms"] = p.median;
  state.counters["plain_p95_ms"] = p.p95;
  state.counters["ratio_median"] = e.median / p.median;
  state.counters["ratio_p95"] = e.p95 / p.p95;
  state.counters["avg_hits"] = double(hits) / double(terms.size());
}

void BM_SearchIndexed(benchmark::State& state) {
  Corpus corpus;
  searchBoth(state, corpus.terms(100));
}

void BM_SearchFallback(benchmark::State& state) {
  Corpus corpus;
  searchBoth(state, corpus.shortTerms(40));
}

// Two letters that occur in few clips: answered from the index's
// vocabulary (a scan of every clip before).
void BM_SearchFallbackRare(benchmark::State& state) {
  searchBoth(state, {"qz", "xj", "zq", "jx", "vq"});
}

// history.db against the text it holds, both stores, closed and
// checkpointed.
void BM_FileSize(benchmark::State& state) {
  auto& h = histories(state.range(0));
  for (auto _ : state) benchmark::DoNotOptimize(h.textBytes);
  state.counters["text_MB"] = double(h.textBytes) / 1e6;
  state.counters["enc_MB"] = double(h.encryptedBytes) / 1e6;
  state.counters["plain_MB"] = double(h.plainBytes) / 1e6;
  state.counters["enc_x_text"] = double(h.encryptedBytes) / double(h.textBytes);
  state.counters["plain_x_text"] = double(h.plainBytes) / double(h.textBytes);
}

// One autocommitted insert per clip, as captures arrive; a third repeat an
// earlier text and are de-duplicated.
void BM_InsertDedupe(benchmark::State& state) {
  auto& h = histories(state.range(0));
  ClipStore& store = state.range(1) ? *h.encrypted : *h.plain;
  Corpus corpus;
  std::int64_t i = state.range(0);
  std::int64_t inserted = 0;
  for (auto _ : state) {
    ClipRecord r = corpus.clip(i % 3 == 0 ? i % 1000 : i);
    r.created = 1.8e9 + double(i);
    ++i;
    benchmark::DoNotOptimize(store.insert(r, true));
    ++inserted;
  }
  state.counters["clips_per_s"] = benchmark::Counter(double(inserted), benchmark::Counter::kIsRate);
}

void registerAll(std::int64_t clips) {
  benchmark::RegisterBenchmark("BM_SearchIndexed", BM_SearchIndexed)
      ->Arg(clips)->Iterations(1)->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("BM_SearchFallback", BM_SearchFallback)
      ->Arg(clips)->Iterations(1)->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("BM_SearchFallbackRare", BM_SearchFallbackRare)
      ->Arg(clips)->Iterations(1)->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("BM_FileSize", BM_FileSize)->Arg(clips)->Iterations(1);
  benchmark::RegisterBenchmark("BM_InsertDedupe", BM_InsertDedupe)
      ->Args({clips, 1})->Args({clips, 0})->Iterations(3000)->Unit(benchmark::kMicrosecond);
}

const int registered = [] {
  registerAll(100000);
  if (const char* v = std::getenv("VD_BENCH_MILLION"); v && std::string(v) == "1") {
    registerAll(1000000);
  }
  return 0;
}();

}  // namespace

BENCHMARK_MAIN();
