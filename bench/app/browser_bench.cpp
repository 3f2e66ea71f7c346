// The history browser's speed. Typing: over an encrypted history of
// 100,000 clips with the application's own panel, model and store, each key
// typed with XTEST into the open panel, from the press to the frame that
// shows the list of the new query; median and 95th percentile over queries
// typed letter by letter. Scrolling: the list's own view over a list model
// fed 10,000 clips directly, scrolled top to bottom a step a frame: the
// frame time and the most delegates alive at once.
//
// Needs a display and the keyring: run it inside scripts/desktop-session.sh.
#include <benchmark/benchmark.h>

#include <QDateTime>
#include <QElapsedTimer>
#include <QQmlComponent>
#include <QQuickItem>

#include <algorithm>
#include <atomic>
#include <functional>
#include <vector>

#include "support/PanelRig.h"

using namespace vd;
using namespace vd::bench;

namespace {

std::filesystem::path home;

double percentile(std::vector<double> v, double p) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  return v[std::min(v.size() - 1, std::size_t(p * double(v.size() - 1) + 0.5))];
}

// Waits for the frame after `changed` turned true, timed from `t`.
bool nextFrame(QQuickWindow* w, QElapsedTimer& t, std::function<bool()> changed, double& ms) {
  std::atomic<qint64> swapped{-1};
  std::atomic<bool> ready{false};
  const auto c = QObject::connect(w, &QQuickWindow::frameSwapped, w, [&] {
    if (swapped.load() < 0 && ready.load()) swapped = t.nsecsElapsed();
  }, Qt::DirectConnection);
  const bool ok = spinUntil([&] {
    if (!ready && changed()) {
      ready = true;
      w->update();
    }
    return swapped.load() >= 0;
  }, 10000);
  QObject::disconnect(c);
  ms = double(swapped.load()) / 1e6;
  return ok;
}

void BM_KeyToUpdatedList(benchmark::State& state) {
  PanelRig app(home);
  FakeKeys keyboard;
  keyboard.chord({FakeKeys::kSuperL, FakeKeys::kV});
  if (!spinUntil([&] { return app.panel.mode() == PanelMode::open && app.window() && app.window()->isVisible(); }, 10000)) {
    state.SkipWithError("the panel did not open");
    return;
  }
  spinUntil([] { return false; }, 800);
  AppModel& model = *AppModel::shared();
  const std::vector<std::string> queries = {"meeting", "zeppelin", "re"};
  std::vector<double> ms;
  for (auto _ : state) {
    for (const std::string& q : queries) {
      std::string typed;
      for (char c : q) {
        typed += c;
        QElapsedTimer t;
        t.start();
        keyboard.tap(std::uint32_t(static_cast<unsigned char>(c)));
        double took = 0;
        if (!nextFrame(app.window(), t, [&] { return model.query() == typed; }, took)) {
          state.SkipWithError("no frame for the typed key");
          return;
        }
        ms.push_back(took);
      }
      for (std::size_t i = 0; i < q.size(); ++i) keyboard.tap(FakeKeys::kBackSpace);
      spinUntil([&] { return model.query().empty(); }, 5000);
      spinUntil([] { return false; }, 200);
    }
  }
  state.counters["keys"] = double(ms.size());
  state.counters["median_ms"] = percentile(ms, 0.5);
  state.counters["p95_ms"] = percentile(ms, 0.95);
}
BENCHMARK(BM_KeyToUpdatedList)->Iterations(5)->Unit(benchmark::kMillisecond);

// A model with no history whose list is the clips it is handed: one-time
// codes are listed as they are.
void BM_ScrollTenThousandClips(benchmark::State& state) {
  AppModel::Parts parts;
  parts.storeError = "none";
  AppModel model(std::move(parts));
  std::vector<ClipRecord> clips;
  const double now = double(QDateTime::currentSecsSinceEpoch());
  for (int i = 0; i < 10'000; ++i) {
    ClipRecord r;
    r.id = -(i + 1);
    r.created = now - i;
    r.text = "clip number " + std::to_string(i) + " with a little text to show";
    r.sourceName = "Text Editor";
    clips.push_back(std::move(r));
  }
  model.setCodes(std::move(clips));
  model.reload();

  QQmlApplicationEngine engine;
  PanelShell::registerTypes(engine);
  QQuickWindow window;
  window.resize(372, 440);
  QQmlComponent component(&engine, QUrl("qrc:/qt/qml/Vandrel/ClipList.qml"));
  QObject* made = component.createWithInitialProperties({{"appModel", QVariant::fromValue<QObject*>(&model)}});
  auto* column = qobject_cast<QQuickItem*>(made);
  if (!column) {
    state.SkipWithError(component.errorString().toStdString().c_str());
    return;
  }
  column->setParentItem(window.contentItem());
  column->setSize(QSizeF(372, 440));
  window.show();
  spinUntil([&] { return window.isExposed(); }, 5000);
  auto* list = column->findChild<QQuickItem*>("clipList");
  QQuickItem* content = list ? qvariant_cast<QQuickItem*>(list->property("contentItem")) : nullptr;
  if (!content) {
    state.SkipWithError("no list");
    return;
  }
  std::vector<double> frames;
  std::size_t most = 0;
  for (auto _ : state) {
    list->setProperty("contentY", 0);
    spinUntil([] { return false; }, 100);
    const double end = list->property("contentHeight").toDouble() - list->height();
    for (double y = 0; y < end; y += 60) {
      QElapsedTimer t;
      t.start();
      list->setProperty("contentY", y);
      double took = 0;
      if (!nextFrame(&window, t, [] { return true; }, took)) {
        state.SkipWithError("no frame");
        return;
      }
      frames.push_back(took);
      most = std::max<std::size_t>(most, content->childItems().size());
    }
  }
  state.counters["frames"] = double(frames.size());
  state.counters["frame_median_ms"] = percentile(frames, 0.5);
  state.counters["frame_p95_ms"] = percentile(frames, 0.95);
  state.counters["most_delegates"] = double(most);
  delete made;
}
BENCHMARK(BM_ScrollTenThousandClips)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) { return runPanelBenchmarks(argc, argv, "browser-bench", home); }
