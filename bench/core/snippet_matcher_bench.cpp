// What the snippet matcher costs per key: a stream of typed words, ended by
// spaces, against 50 triggers, with now and then a trigger that matches.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "core/snippets/SnippetMatcher.h"

using namespace vd;

namespace {

std::vector<SnippetKey> stream(bool accented) {
  std::vector<SnippetKey> keys;
  const std::vector<std::string> words = {"the", "quarterly", "figures", ";sig", "from", "spreadsheet",
                                          accented ? "caf\u00e9" : "cafe", ";addr", "and", "notes"};
  for (int i = 0; i < 1000; ++i) {
    const std::string& w = words[i % words.size()];
    for (std::size_t p = 0; p < w.size();) {
      std::size_t n = 1;
      while (p + n < w.size() && (static_cast<unsigned char>(w[p + n]) & 0xC0) == 0x80) ++n;
      keys.push_back(SnippetKey::typed(w.substr(p, n)));
      p += n;
    }
    keys.push_back(i % 7 == 6 ? SnippetKey::backspaceKey() : SnippetKey::boundaryOf(" "));
  }
  return keys;
}

void run(benchmark::State& state, bool accented) {
  std::vector<std::string> triggers;
  for (int i = 0; i < 48; ++i) triggers.push_back(";t" + std::to_string(i));
  triggers.push_back(";sig");
  triggers.push_back(";addr");
  SnippetMatcher m(triggers, 48);
  const std::vector<SnippetKey> keys = stream(accented);
  std::size_t matches = 0;
  for (auto _ : state) {
    for (const SnippetKey& k : keys)
      if (m.feed(k)) ++matches;
  }
  benchmark::DoNotOptimize(matches);
  state.SetItemsProcessed(std::int64_t(state.iterations() * keys.size()));
}

void BM_MatcherPerKeyAscii(benchmark::State& state) { run(state, false); }
void BM_MatcherPerKeyAccented(benchmark::State& state) { run(state, true); }

}  // namespace

BENCHMARK(BM_MatcherPerKeyAscii);
BENCHMARK(BM_MatcherPerKeyAccented);
BENCHMARK_MAIN();
