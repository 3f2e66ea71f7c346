// Questions about the history: the rules-only answer over an encrypted
// history of 100,000 clips through the store's search (limit 60), the
// question reading, and the service's own work around the two engine
// requests with the engine and the search answering at once.
//
// Each benchmark reports the median of single calls (answer_ms, ask_ms,
// parse_us) besides Google Benchmark's mean.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "core/StoreBenchCorpus.h"
#include "core/ai/AIService.h"
#include "core/ai/AskSearch.h"
#include "core/ai/SmartSearch.h"
#include "core/store/ClipStore.h"

using namespace vd;

namespace {

using Clock = std::chrono::steady_clock;

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? 0 : v[v.size() / 2];
}

struct History {
  std::filesystem::path folder;
  std::unique_ptr<ClipStore> store;
  Date newest = 0;
  ~History() {
    store.reset();
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
  }
};

History*& historyPtr() {
  static History* h = nullptr;
  return h;
}

// Closed by a handler registered after the first open, so the store goes
// before the encrypting layer's own statics.
History& history() {
  auto*& h = historyPtr();
  if (h) return *h;
  h = new History;
  std::string pattern = (std::filesystem::temp_directory_path() / "vandrel-ask-bench.XXXXXX").string();
  if (!::mkdtemp(pattern.data())) std::abort();
  h->folder = pattern;
  h->store = std::make_unique<ClipStore>((h->folder / "history.db").string(), Bytes(32, 0x42),
                                         ClipStore::Tokenizer::trigram);
  std::atexit([] {
    delete historyPtr();
    historyPtr() = nullptr;
  });
  bench::Corpus corpus;
  for (std::int64_t start = 0; start < 100000; start += 10000) {
    h->store->transaction([&] {
      for (std::int64_t i = start; i < start + 10000; ++i) {
        const auto r = corpus.clip(i);
        h->newest = std::max(h->newest, r.created);
        h->store->insert(r, true);
      }
    });
  }
  return *h;
}

const std::vector<std::string>& questions() {
  static const std::vector<std::string> q = {
      "phone number of the office",       "what was the invoice number last week",
      "email address of the client",      "the page about the release",
      "what did I copy yesterday",        "server config password",
      "address for the delivery",         "budget report from firefox",
      "iban for the payment",             "ticket about the deploy branch",
  };
  return q;
}

const std::vector<std::string> appNames = {"Text Editor", "Firefox", "Code", "Terminal"};

void BM_SmartSearchAnswer(benchmark::State& state) {
  auto& h = history();
  const auto search = storeSearch(*h.store, 60);
  std::vector<double> ms;
  for (auto _ : state) {
    for (const auto& q : questions()) {
      const auto t0 = Clock::now();
      benchmark::DoNotOptimize(SmartSearch::answer(q, {}, appNames, search, h.newest));
      ms.push_back(std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
    }
  }
  state.counters["answer_ms"] = median(ms);
}
BENCHMARK(BM_SmartSearchAnswer)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_Parse(benchmark::State& state) {
  std::vector<double> us;
  for (auto _ : state) {
    for (const auto& q : questions()) {
      const auto t0 = Clock::now();
      benchmark::DoNotOptimize(SmartSearch::parse(q, appNames, 0));
      us.push_back(std::chrono::duration<double, std::micro>(Clock::now() - t0).count());
    }
  }
  state.counters["parse_us"] = median(us);
}
BENCHMARK(BM_Parse)->Unit(benchmark::kMicrosecond);

// An engine that answers at once: a plan of three keywords and a pick of
// nothing, so every candidate is prepared and no answer is checked short.
class InstantEngine : public AIBackend {
 public:
  AIEngineKind kind() const override { return AIEngineKind::local; }
  int maxChunkChars() const override { return 4000; }
  std::string destination() const override { return "this computer"; }
  std::string text(const AIRequest&, std::stop_token) override { return "ok"; }
  std::string structured(const AIRequest&, AIStructured as, std::stop_token) override {
    if (as == AIStructured::plan) return R"({"keywords":["invoice","office","client"],"kind":"phone","daysBack":7})";
    return R"({"clip":3,"answer":"nothing like this"})";
  }
};

void BM_AskOwnWork(benchmark::State& state) {
  bench::Corpus corpus;
  std::vector<ClipRecord> found;
  for (int i = 0; i < 60; ++i) {
    auto c = corpus.clip(i);
    c.kind = ClipKind::text;
    c.secret = false;
    c.text = corpus.sentence(80);  // well past 300 characters
    c.created = 1'800'000'000 - i;
    found.push_back(std::move(c));
  }
  const AskSearch search = [&](std::string_view, std::optional<Date>) { return found; };
  const AIService service(std::make_shared<InstantEngine>(), nullptr, {});
  std::vector<double> ms;
  for (auto _ : state) {
    const auto t0 = Clock::now();
    benchmark::DoNotOptimize(service.ask("phone of the office about the invoice", search, 1'800'000'000, {}));
    ms.push_back(std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
  }
  state.counters["ask_ms"] = median(ms);
}
BENCHMARK(BM_AskOwnWork)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
