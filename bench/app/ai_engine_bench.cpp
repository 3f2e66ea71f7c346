// The AI coordinator's main-thread costs over an encrypted history of
// 100,000 clips: labelling a stored clip by rules, the status lines the AI
// page and the menus read, and a question answered by rules (how long the
// main thread is held, and until the answer shows).
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <QCoreApplication>
#include <QThread>

#include <chrono>
#include <filesystem>
#include <memory>

#include "app/ai/AIEngine.h"
#include "app/ai/AISettings.h"
#include "app/model/ClipStoreHistory.h"
#include "app/settings/Settings.h"
#include "core/StoreBenchCorpus.h"
#include "core/ai/MemoryKeyStore.h"
#include "core/store/ClipStore.h"
#include "platform/fake/FakeSystemModel.h"
#include "platform/fake/ManualClock.h"
#include "support/BenchMain.h"

using namespace vd;

namespace {

struct Rig {
  std::filesystem::path folder;
  std::unique_ptr<ClipStoreHistory> history;
  std::unique_ptr<Settings> settings;
  std::unique_ptr<AISettings> prefs;
  std::shared_ptr<MemoryKeyStore> keys = std::make_shared<MemoryKeyStore>();
  std::shared_ptr<FakeSystemModel> model = std::make_shared<FakeSystemModel>();
  std::unique_ptr<ManualClock> clock;
  std::unique_ptr<AIEngine> engine;
  std::int64_t next = 1;
};

Rig*& rigPtr() {
  static Rig* r = nullptr;
  return r;
}

Rig& rig() {
  auto*& r = rigPtr();
  if (r) return *r;
  r = new Rig;
  std::string pattern = (std::filesystem::temp_directory_path() / "vandrel-ai-engine-bench.XXXXXX").string();
  if (!::mkdtemp(pattern.data())) std::abort();
  r->folder = pattern;
  auto db = std::make_unique<ClipStore>((r->folder / "history.db").string(), Bytes(32, 0x42),
                                        ClipStore::Tokenizer::trigram);
  bench::Corpus corpus;
  Date newest = 0;
  for (std::int64_t start = 0; start < 100000; start += 10000) {
    db->transaction([&] {
      for (std::int64_t i = start; i < start + 10000; ++i) {
        const auto c = corpus.clip(i);
        newest = std::max(newest, c.created);
        db->insert(c, true);
      }
    });
  }
  r->history = std::make_unique<ClipStoreHistory>(std::move(db));
  r->clock = std::make_unique<ManualClock>(newest + 60);
  r->settings = std::make_unique<Settings>(r->folder / "prefs");
  r->prefs = std::make_unique<AISettings>(r->folder / "prefs");
  r->settings->setAiEnabled(true);
  r->prefs->setSuggestLabels(true);
  r->prefs->setEngine("cloud");
  r->prefs->setCloudBase("https://api.chat.test");
  r->keys->setKey("sk-bench", CloudProvider::anthropic);
  r->engine = std::make_unique<AIEngine>(AIEngine::Deps{*r->prefs, *r->settings, r->keys, r->model,
                                                        r->folder / "data", {}, 16ull << 30, *r->clock, nullptr,
                                                        {}, nullptr, {}});
  // The key store answers on a worker.
  while (!r->engine->keySaved()) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
  std::atexit([] {
    Rig* gone = rigPtr();
    rigPtr() = nullptr;
    const auto folder = gone->folder;
    delete gone;
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
  });
  return *r;
}

ClipRecord mail(std::int64_t n) {
  ClipRecord c;
  c.kind = ClipKind::text;
  c.text = "person" + std::to_string(n) + "@example.com";
  return c;
}

void BM_ClipSavedWithRuleLabels(benchmark::State& state) {
  Rig& r = rig();
  for (auto _ : state) {
    state.PauseTiming();
    ClipRecord c = mail(r.next++);
    c.created = r.clock->now();
    c.id = r.history->insert(c, false);
    state.ResumeTiming();
    r.engine->clipSaved(c, *r.history, [] {});
  }
}
BENCHMARK(BM_ClipSavedWithRuleLabels)->Unit(benchmark::kMillisecond);

void BM_StatusRightNowBlockReason(benchmark::State& state) {
  Rig& r = rig();
  ClipRecord c;
  c.text = "A note about the quarterly figures that would go to the engine.";
  for (auto _ : state) {
    benchmark::DoNotOptimize(r.engine->status(AIEngineKind::cloud));
    benchmark::DoNotOptimize(r.engine->rightNow());
    benchmark::DoNotOptimize(r.engine->blockReason(c));
  }
}
BENCHMARK(BM_StatusRightNowBlockReason)->Unit(benchmark::kMicrosecond);

// With AI off, so rules answer. The figure is the main thread's part; the
// counter "done_ms" is the time until the answer shows.
void BM_RulesQuestion(benchmark::State& state) {
  Rig& r = rig();
  r.settings->setAiEnabled(false);
  double doneTotal = 0;
  int n = 0;
  for (auto _ : state) {
    const auto t0 = std::chrono::steady_clock::now();
    r.engine->ask("what was the invoice from the server meeting", *r.history);
    state.PauseTiming();
    while (r.engine->askState() && r.engine->askState()->kind == AskState::Kind::working) {
      QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    doneTotal += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
    ++n;
    state.ResumeTiming();
  }
  state.counters["done_ms"] = n ? doneTotal / n : 0;
  r.settings->setAiEnabled(true);
}
BENCHMARK(BM_RulesQuestion)->Unit(benchmark::kMillisecond)->Iterations(20);

}  // namespace

int main(int argc, char** argv) { return vd::bench::runBenchmarks<QCoreApplication>(argc, argv); }
