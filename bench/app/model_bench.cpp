// The panel's cost per keystroke: the model's reload with a query over an
// encrypted history of 100,000 clips, everything the reload re-reads
// included (the list, the queue, snippets, boards, the count and the
// source applications); the same for the word with about 1,000 matches
// over a plain history of the same clips, side by side.

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <random>

#include "app/model/AppModel.h"
#include "app/model/ClipStoreHistory.h"
#include "platform/fake/ManualClock.h"
#include "core/store/ClipStore.h"

using namespace vd;

namespace {

struct History {
  std::filesystem::path dir;
  std::unique_ptr<AppModel> model;
  ManualClock clock;

  History(int clips, bool encrypted) {
    char tmpl[] = "/tmp/vd-model-bench-XXXXXX";
    dir = ::mkdtemp(tmpl);
    auto db = std::make_unique<ClipStore>((dir / "history.db").string(),
                                          encrypted ? std::optional(Bytes(32, 5)) : std::nullopt,
                                          ClipStore::Tokenizer::trigram);
    // A vocabulary of made-up words used with a skewed frequency, as in
    // real text, plus a few real words that each turn up in about one clip
    // in a hundred.
    std::mt19937 rng(42);
    static const char* syllables[] = {"ka", "lo", "mi", "ren", "to", "sha", "vel", "du", "ria", "no",
                                      "pe", "sta", "gor", "li", "an", "be", "qui", "zo", "mar", "tek"};
    std::vector<std::string> vocabulary;
    for (int i = 0; i < 4000; ++i) {
      std::string w;
      for (int k = 0, n = 2 + int(rng() % 3); k < n; ++k) w += syllables[rng() % 20];
      vocabulary.push_back(w);
    }
    static const char* marked[] = {"invoice", "weekly", "budget", "meeting", "release"};
    std::uniform_real_distribution<double> u(0, 1);
    static const char* apps[][2] = {{"org.gnome.TextEditor", "Text Editor"}, {"firefox", "Firefox"},
                                    {"org.gnome.Terminal", "Terminal"}, {"thunderbird", "Thunderbird"},
                                    {"code", "Code"}};
    db->transaction([&] {
      for (int i = 0; i < clips; ++i) {
        ClipRecord r;
        r.kind = ClipKind::text;
        r.created = 1'700'000'000 + i;
        const auto& app = apps[rng() % 5];
        r.sourceApp = app[0];
        r.sourceName = app[1];
        for (int w = 0; w < 12; ++w) {
          double x = u(rng);
          r.text += vocabulary[std::size_t(x * x * x * double(vocabulary.size()))] + (w % 4 == 3 ? ". " : " ");
        }
        for (const char* m : marked)
          if (rng() % 100 == 0) r.text += std::string(m) + " ";
        r.text += std::to_string(i);
        db->insert(r, false);
      }
    });
    AppModel::Parts parts;
    parts.store = std::make_unique<ClipStoreHistory>(std::move(db));
    parts.clock = &clock;
    model = std::make_unique<AppModel>(std::move(parts));
    model->reload();
  }
  ~History() {
    model.reset();
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
  }
};

History& history() {
  static History h(100'000, true);
  return h;
}

History& plainHistory() {
  static History h(100'000, false);
  return h;
}

void BM_ReloadWithQuery(benchmark::State& state, const char* query) {
  auto& h = history();
  h.model->setQuery(query);
  for (auto _ : state) {
    h.model->reload();
    benchmark::DoNotOptimize(h.model->clips().data());
  }
  state.counters["listed"] = double(h.model->clips().size());
}

}  // namespace

BENCHMARK_CAPTURE(BM_ReloadWithQuery, word, "invoice")->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK_CAPTURE(BM_ReloadWithQuery, two_words, "weekly budget")->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK_CAPTURE(BM_ReloadWithQuery, rare, "99917")->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK_CAPTURE(BM_ReloadWithQuery, short_query, "in")->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK_CAPTURE(BM_ReloadWithQuery, empty, "")->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

namespace {

void BM_ReloadPlain(benchmark::State& state, const char* query) {
  auto& h = plainHistory();
  h.model->setQuery(query);
  for (auto _ : state) {
    h.model->reload();
    benchmark::DoNotOptimize(h.model->clips().data());
  }
  state.counters["listed"] = double(h.model->clips().size());
}

}  // namespace

BENCHMARK_CAPTURE(BM_ReloadPlain, word, "invoice")->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

// The store's search alone, for the same queries: what the model adds is
// the difference.
static void BM_SearchOnly(benchmark::State& state, const char* query) {
  auto& h = history();
  for (auto _ : state) benchmark::DoNotOptimize(h.model->store()->search(query, {}, 200));
}
BENCHMARK_CAPTURE(BM_SearchOnly, word, "invoice")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_SearchOnly, rare, "99917")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_SearchOnly, empty, "")->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
