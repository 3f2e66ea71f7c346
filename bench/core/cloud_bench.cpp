// The cloud engine's own costs: building and parsing a request around a
// long clip, and one round trip over loopback to a stand-in that answers
// at once (the engine's whole path: body, headers, libcurl, parse).
#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <string>

#include "../../tests/support/ChatServer.h"
#include "core/ai/CloudBackend.h"

using namespace vd;

namespace {

std::string longText(std::size_t characters) {
  static const std::string words = "the quick brown fox jumps over the lazy dog, caf\u00e9 na\u00efve r\u00e9sum\u00e9 ";
  std::string out;
  while (out.size() < characters) out += words;
  out.resize(characters);
  return out;
}

CloudBackend engine(const std::string& base) {
  return CloudBackend(CloudConfig(CloudProvider::openAICompatible, base, "m"),
                      [] { return std::optional<std::string>("sk-bench"); }, std::make_shared<AIUsage>());
}

void BM_BuildAndParse100kCharacters(benchmark::State& state) {
  CloudBackend e = engine("https://llm.example.org");
  const AIRequest request{"Summarise the clip.", "<clip>" + longText(100000) + "</clip>", 400, 0.2};
  const std::string reply =
      nlohmann::json{{"choices", {{{"message", {{"content", longText(4000)}}}, {"finish_reason", "stop"}}}}}.dump();
  for (auto _ : state) {
    HttpRequest r = e.request(request, AIStructured::label);
    benchmark::DoNotOptimize(r.body.data());
    std::string text = CloudBackend::parse(CloudProvider::openAICompatible, reply);
    benchmark::DoNotOptimize(text.data());
  }
}
BENCHMARK(BM_BuildAndParse100kCharacters)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

void BM_LoopbackRoundTrip(benchmark::State& state) {
  const auto dir = std::filesystem::temp_directory_path() / "vandrel-cloud-bench";
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  const std::string body =
      nlohmann::json{{"choices", {{{"message", {{"content", "ok"}}}, {"finish_reason", "stop"}}}}}.dump();
  test::ChatServer server(dir, nlohmann::json::array({{{"status", 200}, {"body", body}}}));
  CloudBackend e = engine(server.url());
  const AIRequest request{"S", "<clip>hello</clip>", 50, 0.2};
  for (auto _ : state) {
    std::string text = e.text(request, {});
    benchmark::DoNotOptimize(text.data());
  }
  std::filesystem::remove_all(dir);
}
BENCHMARK(BM_LoopbackRoundTrip)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

}  // namespace

BENCHMARK_MAIN();
