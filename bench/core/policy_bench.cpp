// Cost per call of the checks that run on every copied text.
#include <benchmark/benchmark.h>

#include <random>
#include <string>

#include "core/policy/LinkCleaner.h"
#include "core/policy/SecretDetector.h"
#include "core/policy/TextSniffer.h"

using namespace vd;

namespace {

// Prose with numbers, punctuation and an occasional long word, the kind of
// text that reaches every pattern without matching any.
std::string prose(std::size_t characters) {
  static const char* words[] = {"the",    "clipboard", "history", "keeps",  "what",   "you",
                                "copied", "between",   "2019",    "and",    "today,", "with",
                                "notes:", "see",       "page",    "42.",    "Thanks", "a-b_c",
                                "token",  "sk",        "re",      "bearer", "code",   "(x)"};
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

std::string link(std::size_t characters) {
  std::string s = "https://shop.example.com/catalogue/item/12345?ref=home";
  int i = 0;
  while (s.size() + 40 < characters) {
    s += (i % 3 == 0) ? "&utm_source=newsletter" : "&colour=blue&size=m";
    ++i;
  }
  s += "#reviews";
  while (s.size() < characters) s.insert(s.size() - 8, "x");
  return s;
}

void BM_Verdict_20000(benchmark::State& state) {
  const std::string text = prose(20'000);
  for (auto _ : state) benchmark::DoNotOptimize(SecretDetector::verdict(text));
}
BENCHMARK(BM_Verdict_20000)->Unit(benchmark::kMicrosecond);

void BM_Verdict_200(benchmark::State& state) {
  const std::string text = prose(200);
  for (auto _ : state) benchmark::DoNotOptimize(SecretDetector::verdict(text));
}
BENCHMARK(BM_Verdict_200)->Unit(benchmark::kMicrosecond);

void BM_Verdict_Hostile_20000(benchmark::State& state) {
  std::string text = "-";
  while (text.size() < 20'000) text += "sk-a";
  for (auto _ : state) benchmark::DoNotOptimize(SecretDetector::verdict(text));
}
BENCHMARK(BM_Verdict_Hostile_20000)->Unit(benchmark::kMicrosecond);

// Every row's prefix occurs, so no row is skipped: the worst ordinary case.
void BM_Verdict_EveryPrefix_20000(benchmark::State& state) {
  std::string text = prose(20'000);
  const char* prefixes[] = {"PRIVATE KEY-----", "AKIA", "gh", "github_pat_", "xox", "sk-ant-",
                            "sk-", "k_live_", "whsec_", "re_", "AIza", ".eyJ", "bearer"};
  std::size_t at = 100;
  for (const char* p : prefixes) {
    text.replace(at, std::string_view(p).size(), p);
    at += 1'500;
  }
  for (auto _ : state) benchmark::DoNotOptimize(SecretDetector::verdict(text));
}
BENCHMARK(BM_Verdict_EveryPrefix_20000)->Unit(benchmark::kMicrosecond);

void BM_LinkCleaner_20000(benchmark::State& state) {
  const std::string text = link(20'000);
  for (auto _ : state) benchmark::DoNotOptimize(LinkCleaner::clean(text));
}
BENCHMARK(BM_LinkCleaner_20000)->Unit(benchmark::kMicrosecond);

void BM_LinkCleaner_200(benchmark::State& state) {
  const std::string text = link(200);
  for (auto _ : state) benchmark::DoNotOptimize(LinkCleaner::clean(text));
}
BENCHMARK(BM_LinkCleaner_200)->Unit(benchmark::kMicrosecond);

void BM_LinkCleaner_Prose_20000(benchmark::State& state) {
  const std::string text = prose(20'000);
  for (auto _ : state) benchmark::DoNotOptimize(LinkCleaner::clean(text));
}
BENCHMARK(BM_LinkCleaner_Prose_20000)->Unit(benchmark::kMicrosecond);

void BM_Sniff_200(benchmark::State& state) {
  const std::string text = prose(200);
  for (auto _ : state) {
    benchmark::DoNotOptimize(TextSniffer::isURL(text));
    benchmark::DoNotOptimize(TextSniffer::isJSON(text));
    benchmark::DoNotOptimize(TextSniffer::colorHex(text));
    benchmark::DoNotOptimize(TextSniffer::looksLikeCode(text));
  }
}
BENCHMARK(BM_Sniff_200)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
