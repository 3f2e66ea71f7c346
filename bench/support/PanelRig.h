#pragma once
// The application's panel as main() wires it, in the benchmark's own
// process, over the history in `home`, without the services the panel
// does not touch; Super+V toggles it. Needs a display and the keyring.
#include <stdlib.h>

#include <QApplication>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QQuickWindow>

#include <filesystem>
#include <string>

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
#include "platform/ClipboardWatcher.h"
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
#include "support/BenchHistory.h"
#include "support/BenchMain.h"
#include "support/FakeKeys.h"

namespace vd::bench {

// Turns the event loop until `done` holds; false after `ms`.
template <class F>
bool spinUntil(F done, int ms) {
  QDeadlineTimer deadline(ms);
  while (!done()) {
    if (deadline.hasExpired()) return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
  }
  return true;
}

// A folder under /tmp holding a history of `clips`, made the data and
// configuration home of this process; called before the application
// object exists.
inline std::filesystem::path panelRigHome(const std::string& name, int clips) {
  std::string tmpl = "/tmp/vd-" + name + "-XXXXXX";
  const std::filesystem::path home = ::mkdtemp(tmpl.data());
  ::setenv("XDG_DATA_HOME", (home / "data").c_str(), 1);
  ::setenv("XDG_CONFIG_HOME", (home / "config").c_str(), 1);
  fillHistory(home / "data" / "Vandrel", clips);
  PanelShell::prepare();
  return home;
}

// A panel benchmark's whole run: `home` made as above with 100,000 clips,
// the benchmarks run, then `home` removed.
inline int runPanelBenchmarks(int argc, char** argv, const std::string& name, std::filesystem::path& home) {
  home = panelRigHome(name, 100'000);
  const int code = runBenchmarks<QApplication>(argc, argv);
  std::error_code ec;
  std::filesystem::remove_all(home, ec);
  return code;
}

struct PanelRig {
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

  explicit PanelRig(const std::filesystem::path& home) {
    ModelWiring wiring{home / "data" / "Vandrel", keyring, watcher, pasteboard, recognizer, clock, trust,
                       Settings::shared(), panel, ai, {}};
    panel.setModel(&wiring.makeShared());
    panel.setup();
    AppModel::shared()->start();
    center.registerKey(FakeKeys::kV, Shortcut::Super, [this] { panel.toggle(); });
  }
  QQuickWindow* window() const { return dynamic_cast<QQuickWindow*>(panel.window()); }
};

}  // namespace vd::bench
