// What one observed key costs us: the key listener reading the raw event,
// working out its text in the current layout, and the snippet matcher's
// step. Another program (xdotool) types 2,000 characters as fast as it can;
// the figure is this process's CPU time (getrusage, user + system) from
// the first key to the last, per key press and release seen.
//
// Needs an X display: run it inside scripts/desktop-session.sh.
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <QEventLoop>
#include <QGuiApplication>
#include <QProcess>
#include <QTimer>
#include <string>

#include "core/snippets/SnippetMatcher.h"
#include "platform/x11/X11KeyListener.h"
#include "support/BenchMain.h"

using namespace vd;

namespace {

double cpuSeconds() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) + 1e-6 * double(u.ru_utime.tv_usec + u.ru_stime.tv_usec);
}

void BM_ListenerAndMatcherPerKey(benchmark::State& state) {
  X11KeyListener listener;
  SnippetMatcher matcher({";sig", ";addr", "caf\u00e9"}, 48);
  std::string text;
  for (int i = 0; i < 2000; ++i) text += i % 6 == 5 ? ' ' : char('a' + i % 26);
  const int expected = 2 * int(text.size());  // a press and a release each

  int seen = 0, matches = 0;
  QEventLoop loop;
  const bool ok = listener.start([&](const KeyInput& in) {
    ++seen;
    if (in.kind == KeyInput::Kind::keyDown && !in.isModifier) {
      const SnippetKey k = in.keysym == ' ' ? SnippetKey::boundaryOf(" ") : SnippetKey::typed(in.text);
      if (matcher.feed(k)) ++matches;
    }
    if (seen >= expected) loop.quit();
  });
  if (!ok) {
    state.SkipWithError("no XInput 2 raw events on this display");
    return;
  }
  double cpu = 0;
  int keys = 0;
  for (auto _ : state) {
    seen = 0;
    QProcess xdo;
    xdo.start("xdotool", {"type", "--delay", "0", QString::fromStdString(text)});
    const double before = cpuSeconds();
    QTimer::singleShot(60000, &loop, &QEventLoop::quit);
    loop.exec();
    cpu += cpuSeconds() - before;
    keys += seen;
    xdo.waitForFinished(10000);
  }
  listener.stop();
  benchmark::DoNotOptimize(matches);
  state.counters["keys"] = keys;
  state.counters["cpu_us_per_key"] = keys ? 1e6 * cpu / keys : 0;
}

}  // namespace

BENCHMARK(BM_ListenerAndMatcherPerKey)->Iterations(3)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) { return vd::bench::runBenchmarks<QGuiApplication>(argc, argv); }
