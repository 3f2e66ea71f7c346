// Cost of rule labels for every new clip, and of an AI action's own work
// around the engine (gate, guards, prompts, validation).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "core/ai/AIService.h"
#include "core/ai/RuleLabels.h"

using namespace vd;

namespace {

ClipRecord clipOf(ClipKind kind, std::string text) {
  ClipRecord c;
  c.kind = kind;
  c.text = std::move(text);
  return c;
}

std::string prose(std::size_t characters, unsigned seed) {
  static const char* words[] = {"the", "garden", "notes", "between", "2019", "and", "today,", "with",
                                "meeting", "see", "page", "42.", "Thanks", "weekend", "plans", "for"};
  std::mt19937 gen(seed);
  std::string s;
  while (s.size() < characters) {
    s += words[gen() % std::size(words)];
    s += (gen() % 15 == 0) ? '\n' : ' ';
  }
  s.resize(characters);
  return s;
}

// What people copy: prose of every length up to 2 KB, links, code, JSON,
// contacts, numbers and dates.
std::vector<ClipRecord> mix() {
  std::vector<ClipRecord> out;
  std::mt19937 gen(3);
  for (int i = 0; i < 60; ++i) out.push_back(clipOf(ClipKind::text, prose(20 + gen() % 2000, i)));
  for (int i = 0; i < 15; ++i) {
    out.push_back(clipOf(ClipKind::url, "https://www.example.com/blog/post-number-" + std::to_string(i) + ".html"));
    out.push_back(clipOf(ClipKind::text, "https://shop.example.org/item/" + std::to_string(1000 + i)));
  }
  for (int i = 0; i < 15; ++i) {
    out.push_back(clipOf(ClipKind::code, "public struct Point" + std::to_string(i) + " {\n  var x: Int\n  var y: Int\n}"));
    out.push_back(clipOf(ClipKind::code, "def handler_" + std::to_string(i) + "(event):\n    return event['body']\n"));
    out.push_back(clipOf(ClipKind::json, R"({"id": )" + std::to_string(i) + R"(, "tags": ["a", "b"], "ok": true})"));
  }
  for (int i = 0; i < 10; ++i) {
    out.push_back(clipOf(ClipKind::text, "Nora Quill\nnora" + std::to_string(i) + "@example.com"));
    out.push_back(clipOf(ClipKind::text, "(415) 555-26" + std::to_string(10 + i)));
    out.push_back(clipOf(ClipKind::text, "221B Baker Street\nLondon NW1 6XE"));
    out.push_back(clipOf(ClipKind::text, std::to_string(1000 + i * 37) + ".50"));
    out.push_back(clipOf(ClipKind::text, "March " + std::to_string(1 + i) + ", 2025"));
    out.push_back(clipOf(ClipKind::text, "2025-03-0" + std::to_string(1 + i % 9)));
  }
  return out;
}

void BM_RuleLabels_Mix(benchmark::State& state) {
  const auto clips = mix();
  std::vector<double> micros;
  for (auto _ : state) {
    for (const auto& c : clips) {
      const auto t0 = std::chrono::steady_clock::now();
      benchmark::DoNotOptimize(RuleLabels::label(c));
      micros.push_back(std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - t0).count());
    }
  }
  std::sort(micros.begin(), micros.end());
  state.counters["median_us"] = micros[micros.size() / 2];
  state.counters["p99_us"] = micros[micros.size() * 99 / 100];
  state.counters["clips"] = static_cast<double>(clips.size());
}
BENCHMARK(BM_RuleLabels_Mix)->Unit(benchmark::kMillisecond);

void BM_RuleLabels_Prose_1MiB(benchmark::State& state) {
  const ClipRecord clip = clipOf(ClipKind::text, prose(1024 * 1024, 9));
  for (auto _ : state) benchmark::DoNotOptimize(RuleLabels::label(clip));
}
BENCHMARK(BM_RuleLabels_Prose_1MiB)->Unit(benchmark::kMillisecond);

// An engine that answers at once with the chunk it was sent, so that what
// is measured is the service's own work.
class EchoBackend : public AIBackend {
 public:
  AIEngineKind kind() const override { return AIEngineKind::local; }
  int maxChunkChars() const override { return 100'000; }
  std::string destination() const override { return "this computer"; }
  std::string text(const AIRequest& r, std::stop_token) override {
    const std::string head = "<clip>\n";
    return r.user.substr(head.size(), r.user.find("\n</clip>") - head.size());
  }
  std::string structured(const AIRequest&, AIStructured, std::stop_token) override { return "{}"; }
};

void BM_Run_Fix_100000(benchmark::State& state) {
  AIService service(std::make_shared<EchoBackend>(), nullptr, {});
  const ClipRecord clip = clipOf(ClipKind::text, prose(100'000, 5));
  for (auto _ : state) {
    benchmark::DoNotOptimize(service.run(AIAction::fix, RewriteStyle::shorter, "", "", clip, nullptr, {}));
  }
}
BENCHMARK(BM_Run_Fix_100000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
