// How long an expansion takes to arrive: from the space that ends a trigger
// to the last character of a 200-character body (a quarter of it outside
// the US layout) showing in a Qt text field in another process, with the
// real key listener and typer. The trigger and the space come from XTEST
// like another program's keys.
//
// Needs an X display: run it inside scripts/desktop-session.sh.
#include <benchmark/benchmark.h>
#include <xcb/xcb.h>
#include <xcb/xtest.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QProcess>
#include <QUrl>
#include <cstdlib>
#include <optional>

#include "app/snippets/SnippetHost.h"
#include "app/snippets/SnippetTyper.h"
#include "platform/x11/QtClock.h"
#include "platform/x11/X11KeyListener.h"
#include "platform/x11/X11KeySynth.h"
#include "platform/x11/X11Trust.h"
#include "platform/x11/X11Workspace.h"
#include "support/BenchMain.h"

using namespace vd;

namespace {

class OneSnippet final : public SnippetHost {
 public:
  explicit OneSnippet(std::string body) : body_(std::move(body)) {}
  std::vector<Snippet> snippets() override { return {{1, ";b", "", body_}}; }
  SnippetTemplate::Result render(const std::string& body) override { return {body, 0}; }
  bool snippetsEnabled() override { return true; }
  std::vector<std::string> ignoredApps() override { return {}; }
  bool ownSurfaceHoldsKeyboard() override { return false; }
  void showToast(const std::string&) override {}
  void watch(std::function<void()>, std::function<void()>) override {}

 private:
  std::string body_;
};

// Lines from the probe, bounded waits that keep our event loop turning.
std::optional<QByteArray> nextLine(QProcess& p, const QByteArray& prefix, int ms) {
  QDeadlineTimer deadline(ms);
  while (!deadline.hasExpired()) {
    while (p.canReadLine()) {
      const QByteArray line = p.readLine().chopped(1);
      if (line.startsWith(prefix)) return line.mid(prefix.size());
    }
    QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
    if (!p.canReadLine()) p.waitForReadyRead(1);
  }
  return std::nullopt;
}

void tap(xcb_connection_t* c, xcb_keycode_t kc) {
  xcb_test_fake_input(c, XCB_KEY_PRESS, kc, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
  xcb_test_fake_input(c, XCB_KEY_RELEASE, kc, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
}

void BM_SpaceToLastCharacter(benchmark::State& state) {
  // 150 ASCII characters and 50 outside the layout, spread through the body.
  const char* outside[] = {"\u0151", "\u0436", "\u00df", "\u0119", "\u0161", "\u0444", "\u00f8",
                           "\u03bb", "\u0142", "\u0131"};
  std::string body;
  for (int i = 0; i < 200; ++i) body += i % 4 == 3 ? outside[(i / 4) % 10] : std::string(1, char('a' + i % 26));
  const QString want = QString::fromStdString(body + " ");

  QProcess probe;
  probe.setProcessChannelMode(QProcess::ForwardedErrorChannel);
  probe.start(VD_BINARY_DIR "/tools/vd-paste-probe", {"vd-bench-probe"});
  auto id = nextLine(probe, "READY ", 10000);
  if (!id) {
    state.SkipWithError("no paste probe");
    return;
  }
  QProcess::execute("xdotool", {"windowactivate", "--sync", QString::fromLatin1(*id)});
  nextLine(probe, "FOCUS in", 5000);

  X11KeyListener listener;
  X11KeySynth keys;
  X11Trust trust;
  X11Workspace workspace;
  QtClock clock;
  OneSnippet host(body);
  SnippetTyper typer({listener, keys, trust, workspace, clock, host});
  typer.start();
  if (typer.status() != SnippetTyper::Status::running) {
    state.SkipWithError("the typer is not running");
    return;
  }
  xcb_connection_t* c = xcb_connect(nullptr, nullptr);
  // evdev keycodes: ";" 47, "b" 56, space 65.
  for (auto _ : state) {
    probe.write("clear\n");
    nextLine(probe, "CLEARED", 5000);
    tap(c, 47);
    tap(c, 56);
    xcb_flush(c);
    nextLine(probe, "TEXT %3Bb", 5000);
    QElapsedTimer t;
    t.start();
    tap(c, 65);
    xcb_flush(c);
    bool arrived = false;
    while (auto line = nextLine(probe, "TEXT ", 5000)) {
      if (QUrl::fromPercentEncoding(*line) == want) {
        arrived = true;
        break;
      }
    }
    state.SetIterationTime(double(t.nsecsElapsed()) / 1e9);
    if (!arrived) {
      state.SkipWithError("the expansion did not arrive whole");
      break;
    }
    // The spare keys get their keysyms back before the next round.
    QDeadlineTimer settle(800);
    while (!settle.hasExpired()) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
  }
  xcb_disconnect(c);
  probe.write("quit\n");
  probe.waitForFinished(3000);
}

}  // namespace

BENCHMARK(BM_SpaceToLastCharacter)->UseManualTime()->Iterations(10)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) { return vd::bench::runBenchmarks<QGuiApplication>(argc, argv); }
