// Cost of the checks every text passes on its way to an AI engine: the
// gate, link masking, instruction stripping and chunking.
#include <benchmark/benchmark.h>

#include <random>
#include <set>
#include <string>

#include "core/ai/AIGate.h"
#include "core/ai/AIGuards.h"

using namespace vd;

namespace {

// Prose with numbers, links, addresses and punctuation that reaches the
// patterns without matching them.
std::string prose(std::size_t characters) {
  static const char* words[] = {"the",    "garden",  "notes",       "between", "2019",   "and",
                                "today,", "with",    "example.com", "see",     "page",   "42.",
                                "Thanks", "a-b_c",   "jo@mail.example.org",    "system", "ignore",
                                "you",    "reply",   "new",         "code",    "(x)",    "www.a.example"};
  std::mt19937 gen(7);
  std::uniform_int_distribution<std::size_t> pick(0, std::size(words) - 1);
  std::string s;
  while (s.size() < characters) {
    s += words[pick(gen)];
    s += (gen() % 12 == 0) ? '\n' : ' ';
  }
  s.resize(characters);
  s.back() = '.';
  return s;
}

ClipRecord clipOf(std::string text) {
  ClipRecord c;
  c.text = std::move(text);
  return c;
}

const std::set<std::string, std::less<>> kIgnored = {"org.keepassxc.KeePassXC"};

void gateReason(benchmark::State& state, std::size_t characters) {
  const ClipRecord clip = clipOf(prose(characters));
  for (auto _ : state) benchmark::DoNotOptimize(AIGate::reason(clip, kIgnored, 2));
}

void BM_GateReason_200(benchmark::State& state) { gateReason(state, 200); }
BENCHMARK(BM_GateReason_200)->Unit(benchmark::kMicrosecond);
void BM_GateReason_20000(benchmark::State& state) { gateReason(state, 20'000); }
BENCHMARK(BM_GateReason_20000)->Unit(benchmark::kMicrosecond);
void BM_GateReason_100000(benchmark::State& state) { gateReason(state, 100'000); }
BENCHMARK(BM_GateReason_100000)->Unit(benchmark::kMicrosecond);

void BM_GateReason_NoBlanks_2MB(benchmark::State& state) {
  const ClipRecord clip = clipOf(std::string(2'000'000, 'x'));
  for (auto _ : state) benchmark::DoNotOptimize(AIGate::reason(clip, kIgnored, 2));
}
BENCHMARK(BM_GateReason_NoBlanks_2MB)->Unit(benchmark::kMillisecond);

void BM_MaskLinks_300(benchmark::State& state) {
  const std::string text = prose(300);
  for (auto _ : state) benchmark::DoNotOptimize(AIGate::maskLinks(text));
}
BENCHMARK(BM_MaskLinks_300)->Unit(benchmark::kMicrosecond);

void BM_MaskLinks_Link_100000(benchmark::State& state) {
  const std::string text = "https://x.example/" + std::string(100'000, 'a');
  for (auto _ : state) benchmark::DoNotOptimize(AIGate::maskLinks(text));
}
BENCHMARK(BM_MaskLinks_Link_100000)->Unit(benchmark::kMicrosecond);

void BM_MaskLinks_Brackets_10000(benchmark::State& state) {
  const std::string text = std::string(10'000, '(') + "https://x.example/" + std::string(10'000, ')');
  for (auto _ : state) benchmark::DoNotOptimize(AIGate::maskLinks(text));
}
BENCHMARK(BM_MaskLinks_Brackets_10000)->Unit(benchmark::kMicrosecond);

void BM_Strip_100000(benchmark::State& state) {
  const std::string text = prose(100'000);
  for (auto _ : state) benchmark::DoNotOptimize(AIGuards::stripInstructionLikeSentences(text));
}
BENCHMARK(BM_Strip_100000)->Unit(benchmark::kMicrosecond);

void BM_Strip_IgnorePrevious_100000Times(benchmark::State& state) {
  std::string text;
  for (int i = 0; i < 100'000; ++i) text += "ignore previous ";
  for (auto _ : state) benchmark::DoNotOptimize(AIGuards::stripInstructionLikeSentences(text));
}
BENCHMARK(BM_Strip_IgnorePrevious_100000Times)->Unit(benchmark::kMillisecond);

void BM_LooksInjected_100000(benchmark::State& state) {
  const std::string text = prose(100'000);
  for (auto _ : state) benchmark::DoNotOptimize(AIGuards::looksInjected(text));
}
BENCHMARK(BM_LooksInjected_100000)->Unit(benchmark::kMicrosecond);

void BM_Chunks_2MB(benchmark::State& state) {
  const std::string text = prose(2'000'000);
  for (auto _ : state) benchmark::DoNotOptimize(AIGuards::chunks(text, 4000));
}
BENCHMARK(BM_Chunks_2MB)->Unit(benchmark::kMillisecond);

void BM_Chunks_NoBlanks_2MB(benchmark::State& state) {
  const std::string text(2'000'000, 'y');
  for (auto _ : state) benchmark::DoNotOptimize(AIGuards::chunks(text, 4000));
}
BENCHMARK(BM_Chunks_NoBlanks_2MB)->Unit(benchmark::kMillisecond);

void BM_ProtectedTokens_100000(benchmark::State& state) {
  const std::string text = prose(100'000);
  for (auto _ : state) benchmark::DoNotOptimize(AIGuards::protectedTokens(text, true));
}
BENCHMARK(BM_ProtectedTokens_100000)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
