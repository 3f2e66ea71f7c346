// Every text transform on a 1 MB text, and the line diff at the diff sheet's
// cap of 2000 lines.
#include <benchmark/benchmark.h>

#include <map>
#include <string>

#include "core/text/LineDiff.h"
#include "core/text/Transforms.h"

namespace {

using namespace vd;

constexpr std::size_t kSize = 1 << 20;

const std::string& prose() {
  static const std::string text = [] {
    const std::string lines[] = {
        "The quick brown fox jumps over the lazy dog, again and again.",
        "Grüße aus Köln: Straße, Maß und Fuß — ΟΔΟΣ İstanbul 👍🏽 café",
        "  parseXMLFile(version2Beta) returns 42 items; see file10 and file9",
        "\t<a href=\"https://example.org/?q=1&r=2\">link</a> 0xff #ff8000",
        "",
    };
    std::string s;
    for (std::size_t i = 0; s.size() < kSize; ++i) {
      s += lines[i % 5];
      s += i % 7 == 0 ? "\r\n" : "\n";
    }
    return s;
  }();
  return text;
}

const std::string& json() {
  static const std::string text = [] {
    std::string s = "[";
    for (int i = 0; s.size() < kSize; ++i) {
      if (i > 0) s += ",";
      s += "{\"id\":" + std::to_string(i) + ",\"name\":\"item \\u00e9 " + std::to_string(i) +
           "\",\"tags\":[\"a\",\"b\"],\"price\":12.5,\"ok\":true,\"z\":null}";
    }
    return s + "]";
  }();
  return text;
}

std::string applied(const char* id, const std::string& text) { return *Transforms::find(id)->apply(text); }

// The input each transform does its full work on.
const std::string& inputFor(const std::string& id) {
  static std::map<std::string, std::string> encoded;
  if (id == "b64d") return encoded.try_emplace(id, applied("b64e", prose())).first->second;
  if (id == "urld") return encoded.try_emplace(id, applied("urle", prose())).first->second;
  if (id == "hexd") return encoded.try_emplace(id, applied("hexe", prose().substr(0, kSize / 2))).first->second;
  if (id == "htmld") return encoded.try_emplace(id, applied("htmle", prose())).first->second;
  if (id == "jsonpretty" || id == "jsonsort" || id == "jsonmin") return json();
  if (id == "jwt") {
    std::string payload = applied("b64e", json());
    for (char& c : payload) c = c == '+' ? '-' : c == '/' ? '_' : c;
    return encoded.try_emplace(id, "eyJhbGciOiJIUzI1NiJ9." + payload + ".c2ln").first->second;
  }
  return prose();
}

void runTransform(benchmark::State& state, const Transform* t) {
  const std::string& input = inputFor(t->id);
  for (auto _ : state) {
    auto out = t->apply(input);
    benchmark::DoNotOptimize(out);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * input.size()));
}

std::string numbered(int count, int changed) {
  std::string s;
  for (int i = 0; i < count; ++i) {
    s += (i == changed ? "changed line " : "a line of some length, number ") + std::to_string(i) + "\n";
  }
  s.pop_back();
  return s;
}

void BM_LineDiffAtCap(benchmark::State& state) {
  const std::string a = numbered(2000, -1);
  const std::string b = numbered(2000, 1000);
  for (auto _ : state) {
    auto ops = LineDiff::diff(a, b, 2000);
    benchmark::DoNotOptimize(ops);
  }
}
BENCHMARK(BM_LineDiffAtCap)->Unit(benchmark::kMillisecond);

void BM_LineDiffDisjointAtCap(benchmark::State& state) {
  const std::string a = numbered(2000, -1);
  std::string b = a;
  for (char& c : b) c = c == 'a' ? 'A' : c;
  for (auto _ : state) {
    auto ops = LineDiff::diff(a, b, 2000);
    benchmark::DoNotOptimize(ops);
  }
}
BENCHMARK(BM_LineDiffDisjointAtCap)->Unit(benchmark::kMillisecond);

const bool registered = [] {
  for (const Transform& t : Transforms::all()) {
    benchmark::RegisterBenchmark(("BM_Transform/" + t.id).c_str(), runTransform, &t)
        ->Unit(benchmark::kMillisecond);
  }
  return true;
}();

}  // namespace

BENCHMARK_MAIN();
