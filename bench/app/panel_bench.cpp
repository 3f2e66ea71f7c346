// How soon the panel shows: from an XTEST press of its shortcut (Super+V)
// to the first frame the open panel's window swaps, over an encrypted
// history of 100,000 clips, with the application's own panel, model, store
// and hot keys. The first opening (window, GL context and views made) and
// the median of 20 later ones.
//
// Needs a display and the keyring: run it inside scripts/desktop-session.sh.
#include <benchmark/benchmark.h>
#include <xcb/xcb.h>
#include <xcb/xcb_keysyms.h>
#include <xcb/xtest.h>

#include <QApplication>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QQmlApplicationEngine>
#include <QQuickWindow>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <vector>

#include "app/ai/AICoordinator.h"
#include "app/model/AppCaptureSettings.h"
#include "app/model/AppModel.h"
#include "app/model/ModelWiring.h"
#include "app/panel/PanelController.h"
#include "app/panel/PanelShell.h"
#include "app/settings/Settings.h"
#include "app/shortcuts/HotkeyCenter.h"
#include "core/capture/TextRules.h"
#include "core/shortcuts/ShortcutText.h"
#include "core/store/ClipStore.h"
#include "platform/ClipboardWatcher.h"
#include "platform/KeyVault.h"
#include "platform/fake/FakeRecognizer.h"
#include "platform/x11/QtClock.h"
#include "platform/x11/QtImageCodec.h"
#include "platform/x11/SecretServiceStore.h"
#include "platform/x11/X11DisplayPrefs.h"
#include "platform/x11/X11EventMonitors.h"
#include "platform/x11/X11Hotkeys.h"
#include "platform/x11/X11Pasteboard.h"
#include "platform/x11/X11Screens.h"
#include "platform/x11/X11Trust.h"
#include "platform/x11/X11Workspace.h"

using namespace vd;

namespace {

constexpr int kClips = 100'000;
constexpr std::uint32_t kV = 0x76, kSuperL = 0xffeb;

std::filesystem::path home;

// The history under the key the model will fetch from the keyring.
void fillHistory(const std::filesystem::path& data) {
  std::filesystem::create_directories(data);
  std::filesystem::permissions(data, std::filesystem::perms::owner_all);
  SecretServiceStore keyring;
  const Bytes key = KeyVault::key(keyring);
  ClipStore db((data / "history.db").string(), key, ClipStore::Tokenizer::trigram);
  std::mt19937 rng(7);
  static const char* words[] = {"invoice", "meeting", "budget", "garden", "release", "notes", "draft",
                                "figures", "weekly", "review", "kitchen", "travel", "ticket", "report"};
  for (int batch = 0; batch < kClips; batch += 5000) {
    db.transaction([&] {
      for (int i = batch; i < batch + 5000 && i < kClips; ++i) {
        ClipRecord r;
        r.kind = ClipKind::text;
        r.created = 1'700'000'000 + i;
        r.sourceApp = "org.gnome.TextEditor";
        r.sourceName = "Text Editor";
        for (int w = 0; w < 14; ++w) r.text += std::string(words[rng() % 14]) + " ";
        r.text += std::to_string(i);
        db.insert(r, false);
      }
    });
  }
}

template <class F>
bool spinUntil(F done, int ms) {
  QDeadlineTimer deadline(ms);
  while (!done()) {
    if (deadline.hasExpired()) return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
  }
  return true;
}

// The application's panel as main() wires it, without the services the
// panel does not touch.
struct App {
  X11Pasteboard pasteboard;
  X11Workspace workspace;
  X11Trust trust;
  QtClock clock;
  QtImageCodec codec;
  FakeRecognizer recognizer;
  SecretServiceStore keyring;
  AppCaptureSettings capturePrefs{Settings::shared()};
  ClipboardWatcher watcher{{pasteboard, workspace, trust, clock, codec, capturePrefs, TextRules::standard(), {}}};
  AIOff ai;
  X11Hotkeys keys;
  HotkeyCenter center{keys};
  X11Screens screens;
  X11EventMonitors monitors;
  X11DisplayPrefs display;
  QQmlApplicationEngine engine;
  PanelController panel{{
      workspace,
      screens,
      monitors,
      display,
      clock,
      [] { return std::string("notch"); },
      [this](PanelState& state) -> std::unique_ptr<PanelWindow> {
        return PanelShell::build(engine, state, *AppModel::shared(), clock, {});
      },
      &center,
      [] { return QGuiApplication::focusWindow() != nullptr; },
      [] { return QGuiApplication::modalWindow() != nullptr; },
      {},
  }};

  App() {
    ModelWiring wiring{home / "data" / "Vandrel", keyring, watcher, pasteboard, recognizer, clock, trust,
                       Settings::shared(), panel, ai, {}};
    panel.setModel(&wiring.makeShared());
    panel.setup();
    AppModel::shared()->start();
    center.registerKey(kV, Shortcut::Super, [this] { panel.toggle(); });
  }
  QQuickWindow* window() const { return dynamic_cast<QQuickWindow*>(panel.window()); }
};

// Presses Super+V as another program's keys.
class Keyboard {
 public:
  Keyboard() : c_(xcb_connect(nullptr, nullptr)), syms_(xcb_key_symbols_alloc(c_)) {}
  ~Keyboard() {
    xcb_key_symbols_free(syms_);
    xcb_disconnect(c_);
  }
  void shortcut() {
    const xcb_keycode_t super = code(kSuperL), v = code(kV);
    xcb_test_fake_input(c_, XCB_KEY_PRESS, super, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
    xcb_test_fake_input(c_, XCB_KEY_PRESS, v, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
    xcb_test_fake_input(c_, XCB_KEY_RELEASE, v, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
    xcb_test_fake_input(c_, XCB_KEY_RELEASE, super, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
    xcb_flush(c_);
  }

 private:
  xcb_keycode_t code(std::uint32_t sym) {
    xcb_keycode_t* codes = xcb_key_symbols_get_keycode(syms_, sym);
    const xcb_keycode_t k = codes ? codes[0] : 0;
    std::free(codes);
    return k;
  }
  xcb_connection_t* c_;
  xcb_key_symbols_t* syms_;
};

void BM_ShortcutToFirstFrame(benchmark::State& state) {
  App app;
  Keyboard keyboard;
  std::vector<double> ms;
  for (auto _ : state) {
    if (!spinUntil([&] { return app.panel.mode() == PanelMode::closed && !(app.window() && app.window()->isVisible()); },
                   5000)) {
      state.SkipWithError("the panel did not close");
      break;
    }
    QElapsedTimer t;
    std::atomic<qint64> swapped{-1};
    std::atomic<bool> open{false};
    // Frames are swapped on the render thread; the mode is the main thread's.
    const QMetaObject::Connection opened = QObject::connect(&app.panel.state(), &PanelState::modeChanged, [&] {
      if (app.panel.mode() == PanelMode::open) open = true;
    });
    QMetaObject::Connection seen;
    // Made at the first opening, so looked for on the way.
    auto watch = [&] {
      if (seen || !app.window()) return;
      seen = QObject::connect(app.window(), &QQuickWindow::frameSwapped, app.window(), [&] {
        if (swapped.load() < 0 && open.load()) swapped = t.nsecsElapsed();
      }, Qt::DirectConnection);
    };
    watch();
    t.start();
    keyboard.shortcut();
    const bool shown = spinUntil([&] {
      watch();
      return swapped.load() >= 0;
    }, 10000);
    QObject::disconnect(seen);
    QObject::disconnect(opened);
    if (!shown) {
      state.SkipWithError("no frame of the open panel");
      break;
    }
    ms.push_back(double(swapped.load()) / 1e6);
    state.SetIterationTime(double(swapped.load()) / 1e9);
    // Grown, then closed by the shortcut again.
    spinUntil([] { return false; }, 600);
    keyboard.shortcut();
  }
  if (ms.empty()) return;
  state.counters["first_ms"] = ms.front();
  std::vector<double> later(ms.begin() + 1, ms.end());
  if (!later.empty()) {
    std::nth_element(later.begin(), later.begin() + later.size() / 2, later.end());
    state.counters["median_later_ms"] = later[later.size() / 2];
  }
}
BENCHMARK(BM_ShortcutToFirstFrame)->UseManualTime()->Iterations(21)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  char tmpl[] = "/tmp/vd-panel-bench-XXXXXX";
  home = ::mkdtemp(tmpl);
  ::setenv("XDG_DATA_HOME", (home / "data").c_str(), 1);
  ::setenv("XDG_CONFIG_HOME", (home / "config").c_str(), 1);
  fillHistory(home / "data" / "Vandrel");
  PanelShell::prepare();
  QApplication qapp(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  std::error_code ec;
  std::filesystem::remove_all(home, ec);
  return 0;
}
