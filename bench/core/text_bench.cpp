// Every text transform on a 1 MB text (mostly ASCII prose, then again on
// text with almost no ASCII), and the line diff at the diff sheet's cap of
// 2000 lines.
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

// Almost no ASCII: CJK, Greek, emoji with modifiers, combining marks.
const std::string& scripts() {
  static const std::string text = [] {
    const char* parts[] = {"日本語のテキスト、", "Ελληνικά κείμενα ΟΔΟΣ ", "👍🏽👋🏿🇩🇪 ", "e\u0301a\u0308 ", "\r\n"};
    std::string s;
    for (int i = 0; s.size() < kSize; ++i) s += parts[i % 5];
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

// The input each transform does its full work on, made from `base`.
const std::string& inputFor(const std::string& id, const std::string& base) {
  static std::map<std::pair<std::string, const std::string*>, std::string> made;
  auto make = [&](const std::string& text) -> const std::string& {
    return made.try_emplace({id, &base}, text).first->second;
  };
  if (id == "b64d") return make(applied("b64e", base));
  if (id == "urld") return make(applied("urle", base));
  if (id == "hexd") {
    // Half the text (hex doubles it), cut where a character starts.
    std::size_t cut = kSize / 2;
    while ((static_cast<unsigned char>(base[cut]) & 0xC0) == 0x80) --cut;
    return make(applied("hexe", base.substr(0, cut)));
  }
  if (id == "htmld") return make(applied("htmle", base));
  if (id == "jsonpretty" || id == "jsonsort" || id == "jsonmin") return json();
  if (id == "jwt") {
    std::string payload = applied("b64e", json());
    for (char& c : payload) c = c == '+' ? '-' : c == '/' ? '_' : c;
    return make("eyJhbGciOiJIUzI1NiJ9." + payload + ".c2ln");
  }
  return base;
}

void runTransform(benchmark::State& state, const Transform* t, const std::string* base) {
  const std::string& input = inputFor(t->id, *base);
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
    benchmark::RegisterBenchmark(("BM_Transform/" + t.id).c_str(), runTransform, &t, &prose())
        ->Unit(benchmark::kMillisecond);
  }
  for (const Transform& t : Transforms::all()) {
    if (t.group == "JSON") continue;  // same input as above
    benchmark::RegisterBenchmark(("BM_TransformScripts/" + t.id).c_str(), runTransform, &t, &scripts())
        ->Unit(benchmark::kMillisecond);
  }
  return true;
}();

}  // namespace

BENCHMARK_MAIN();
