// vandrel: the application. One instance per data folder: a second launch
// hands its arguments to the running one and exits.
#include <unistd.h>
#include <xcb/xcb.h>

#include <QApplication>
#include <QQmlApplicationEngine>
#include <QGuiApplication>
#include <QWindow>

#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "app/ai/AIEngine.h"
#include "app/ai/AISettings.h"
#include "app/cli/CliService.h"
#include "app/kit/AppIcons.h"
#include "app/launch/AppDelegate.h"
#include "app/launch/BackgroundService.h"
#include "app/launch/DebugArguments.h"
#include "app/launch/InstanceSocket.h"
#include "app/launch/LoginItemLaunch.h"
#include "app/launch/MainMenu.h"
#include "app/launch/QuitSignals.h"
#include "app/launch/Updater.h"
#include "app/model/AppCaptureSettings.h"
#include "app/model/InstanceLock.h"
#include "app/model/ModelWiring.h"
#include "app/panel/DialogAlerts.h"
#include "app/panel/PanelController.h"
#include "app/panel/PanelShell.h"
#include "app/round/RoundMenuController.h"
#include "app/round/RoundShell.h"
#include "app/settings/Settings.h"
#include "app/shortcuts/HotkeyCenter.h"
#include "app/shortcuts/ShortcutActions.h"
#include "app/snippets/ModelSnippetHost.h"
#include "app/snippets/SnippetTyper.h"
#include "app/snap/SnapController.h"
#include "app/status/QtStatusItem.h"
#include "app/status/StatusItemController.h"
#include "app/windows/WindowsService.h"
#include "core/ai/ModelCatalog.h"
#include "core/capture/TextRules.h"
#include "core/net/CurlHttpClient.h"
#include "core/util/Log.h"
#include "core/util/Paths.h"
#include "platform/ClipboardWatcher.h"
#include "platform/KeyringKeyStore.h"
#include "platform/x11/QtClock.h"
#include "platform/x11/QtImageCodec.h"
#include "platform/x11/QtWorkQueue.h"
#include "platform/x11/SecretServiceStore.h"
#include "platform/x11/TesseractRecognizer.h"
#include "platform/x11/LinuxSystemModel.h"
#include "platform/x11/X11Hotkeys.h"
#include "platform/x11/X11KeyListener.h"
#include "platform/x11/X11KeySynth.h"
#include "platform/x11/X11Pasteboard.h"
#include "platform/x11/X11Probe.h"
#include "platform/x11/X11Trust.h"
#include "platform/x11/X11DisplayPrefs.h"
#include "platform/x11/X11EventMonitors.h"
#include "platform/x11/X11ScreenCapture.h"
#include "platform/x11/X11Screens.h"
#include "platform/x11/X11Workspace.h"
#include "platform/x11/XdgLoginItem.h"

#ifndef VD_VERSION
#define VD_VERSION ""
#endif

using namespace vd;

namespace {

// Qt aborts when it cannot reach the display; this says why and exits. The
// connection stays open until Qt has its own: an X server whose last client
// leaves resets, and would refuse Qt for that moment.
xcb_connection_t* openDisplay() {
  xcb_connection_t* c = xcb_connect(nullptr, nullptr);
  if (!xcb_connection_has_error(c)) return c;
  xcb_disconnect(c);
  return nullptr;
}

#ifdef VD_TEST_NETWORK
// Test builds only, never a setting: VD_TEST_CA_FILE names the one CA to
// trust and VD_TEST_RESOLVE holds resolver entries ("host:port:address",
// blank-separated), so the cloud engines and the model downloader reach
// stand-ins on 127.0.0.1 under remote names over real TLS.
CurlHttpClient::TestOptions testNetwork() {
  CurlHttpClient::TestOptions o;
  if (const char* ca = std::getenv("VD_TEST_CA_FILE")) o.caFile = ca;
  if (const char* entries = std::getenv("VD_TEST_RESOLVE")) {
    std::istringstream in(entries);
    for (std::string e; in >> e;) o.resolve.push_back(e);
  }
  return o;
}
#endif

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string> args(argv, argv + argc);
  const std::filesystem::path& data = Paths::appSupport();
  const std::filesystem::path socketPath = data / InstanceSocket::kFileName;

  InstanceLock lock;
  if (InstanceLock::acquire(data / "vandrel.lock", lock) == InstanceLock::Outcome::heldElsewhere) {
    if (InstanceSocket::send(socketPath, args) == InstanceSocket::Sent::delivered) {
      std::puts("Vandrel is already running.");
      return 0;
    }
    std::fputs("Vandrel is already running but does not answer.\n", stderr);
    return 1;
  }

  xcb_connection_t* probe = openDisplay();
  if (!probe) {
    const char* d = std::getenv("DISPLAY");
    std::fprintf(stderr, "vandrel: cannot open the X display \"%s\".\n", d ? d : "");
    return 1;
  }

  PanelShell::prepare();
  QApplication app(argc, argv);
  xcb_disconnect(probe);
  QApplication::setApplicationName("Vandrel");
  QApplication::setApplicationVersion(VD_VERSION);
  QApplication::setDesktopFileName("com.vandrel.app");

  Log log(data / Log::fileName);
  Log::setShared(&log);

  X11Pasteboard pasteboard;
  X11Workspace workspace;
  X11Trust trust;
  X11KeySynth keySynth;
  QtClock clock;
  QtImageCodec codec;
  TesseractRecognizer recognizer;
  SecretServiceStore keyring;
  Settings& settings = Settings::shared();
  AppCaptureSettings capturePrefs(settings);
  // Made before the watcher and the model: at exit a running encode or
  // payload save is waited for, never cut off.
  QtWorkQueue imageEncoder;
  QtWorkQueue payloadSaver;
  ClipboardWatcher watcher(
      {pasteboard, workspace, trust, clock, codec, capturePrefs, TextRules::standard(), {}, &imageEncoder});

  NoWindows windows;
  Updater updater([](const std::string& line) { logInfo(line); });
  XdgLoginItem loginItem;
  X11Hotkeys keys;
  HotkeyCenter center(keys);
  HotkeyCenter::setShared(&center);

  // Application badges find their icons through the workspace's desktop
  // entries.
  AppIcons appIcons([&workspace](const std::string& id) { return workspace.desktopIcon(id); });
  AppIcons::setShared(&appIcons);

  X11Screens screens;
  X11EventMonitors monitors;
  X11DisplayPrefs displayPrefs;
  QQmlApplicationEngine engine;
  RoundMenuController* roundMenu = nullptr;
  // Alerts with the panel closed; over the open panel it draws its own.
  DialogAlerts statusAlerts;
  PanelController panel({
      workspace,
      screens,
      monitors,
      displayPrefs,
      clock,
      [&settings] { return settings.dropFrom().toStdString(); },
      [&engine, &clock](PanelState& state) -> std::unique_ptr<PanelWindow> {
        AppModel* model = AppModel::shared();
        if (!model) return nullptr;
        return PanelShell::build(engine, state, *model, clock, [](const std::string& line) { logInfo(line); });
      },
      &center,
      // The panel never has the input focus: a focused window is another
      // one of ours. The round menu over it holds the keyboard for a while.
      [&roundMenu] {
        return QGuiApplication::focusWindow() != nullptr ||
               (roundMenu && roundMenu->window() && roundMenu->window()->isKey());
      },
      [] { return QGuiApplication::modalWindow() != nullptr; },
      [](const std::string& line) { logInfo(line); },
      &pasteboard,
      &statusAlerts,
  });
  // The open panel's window while it holds the keyboard: it keeps it
  // through a capture and gets it back when the overlays go.
  auto panelKeyboard = [&panel]() -> std::uint32_t {
    PanelWindow* w = panel.window();
    auto* q = dynamic_cast<QWindow*>(w);
    return w && q && w->isKey() ? std::uint32_t(q->winId()) : 0;
  };
  X11ScreenCapture screenCapture(panelKeyboard);
  SnapController snap({
      screenCapture,
      recognizer,
      pasteboard,
      panel,
      clock,
      [&trust] { return trust.screenCaptureAllowed(); },
      [](const std::string& text) {
        if (AppModel* m = AppModel::shared()) m->flash(text);
      },
      panelKeyboard,
  });
  RoundMenuController wheel({
      screens,
      clock,
      displayPrefs,
      monitors,
      workspace,
      &center,
      [&engine](RoundState& state, RoundMenuController::Callbacks callbacks) -> std::unique_ptr<RoundWindow> {
        return RoundShell::build(engine, state, std::move(callbacks), [](const std::string& line) { logInfo(line); });
      },
      // Over the open panel, the keyboard goes back to it.
      [&panel] {
        if (panel.mode() != PanelMode::open || !panel.window()) return;
        panel.window()->makeKey();
        if (auto* w = dynamic_cast<QWindow*>(panel.window())) w->setKeyboardGrabEnabled(true);
      },
      [](const std::string& line) { logInfo(line); },
  });
  roundMenu = &wheel;
  QtStatusItem tray;
  StatusItemController statusItem({
      tray,
      settings,
      clock,
      panel,
      snap,
      windows,
      statusAlerts,
      updater,
      [] { return AppModel::shared() && AppModel::shared()->captureBlocked(); },
      [] { return AppModel::shared() ? AppModel::shared()->queue().size() : std::size_t(0); },
      [](std::optional<int> minutes) {
        if (AppModel* m = AppModel::shared()) m->pause(minutes);
      },
      [] {
        if (AppModel* m = AppModel::shared()) {
          m->setScope(Scope::queue());
          m->reload();
        }
      },
      [] { QCoreApplication::quit(); },
      [](const std::string& line) { logInfo(line); },
  });
  CliService cliServer({data, settings, clock, &panel, &watcher});

  // The typer takes the activation handler of its workspace, so it gets
  // one of its own.
  X11KeyListener keyListener;
  X11Workspace typerWorkspace;
  ModelSnippetHost snippetHost(settings, [&panel] { return panel.window() && panel.window()->isVisible(); });
  SnippetTyper snippetTyper({keyListener, keySynth, trust, typerWorkspace, clock, snippetHost});
  SnippetTyper::setShared(&snippetTyper);

  ShortcutActions shortcuts({
      center,
      {
          {"window", [&panel] { panel.toggle(); }, {}},
          {"wheel", [&wheel] { wheel.begin(); }, [&wheel] { wheel.end(); }},
          {"queueCopy", [] { AppModel::shared()->copyIntoQueue(); }, {}},
          {"queuePaste", [] { AppModel::shared()->pasteNext(); }, {}},
          {"snap", [&snap] { snap.begin(); }, {}},
      },
      [&settings] { return settings.values().hotkeys; },
      [] { return Settings::defaultHotkeys(); },
      [](std::map<std::string, std::string> errors) {
        if (AppModel* m = AppModel::shared()) m->setHotkeyErrors(std::move(errors));
      },
      [](const std::string& line) { logInfo(line); },
  });

  ShortcutActions::setShared(&shortcuts);

  DebugArguments switches{
      panel,
      windows,
      clock,
      [] {
        const X11Probe::Offers o = X11Probe::offers();
        return PermissionStates{o.xtest, o.xinput2, o.xtest, o.answers};
      },
      [](const std::string& line) { logInfo(line); },
      [] { QCoreApplication::quit(); },
  };

  std::shared_ptr<HttpClient> cloudSession;
  ModelDownloader::Seams downloads;
#ifdef VD_TEST_NETWORK
  if (CurlHttpClient::TestOptions o = testNetwork(); !o.caFile.empty() || !o.resolve.empty()) {
    downloads.caFile = o.caFile;
    downloads.resolve = o.resolve;
    cloudSession = std::make_shared<CurlHttpClient>(std::move(o));
  }
#endif

  AIEngine ai({
      AISettings::shared(),
      settings,
      std::make_shared<KeyringKeyStore>(keyring, AIEngine::kKeyService),
      std::make_shared<LinuxSystemModel>(),
      data,
      ModelCatalog::offered(data / AIEngine::kModelsFolder / AIEngine::kManifestName),
      AIEngine::physicalMemory(),
      clock,
      // Drawn inside the open panel, which keeps the paste target in front.
      &panel.prompt(),
      [&panel] { return panel.mode() == PanelMode::open; },
      cloudSession,
      {},
      downloads,
  });

  AppDelegate delegate({
      [] { QApplication::setQuitOnLastWindowClosed(false); },
      [] { MainMenu::install(); },
      [](const std::string& line) { logInfo(line); },
      VD_VERSION,
      static_cast<long long>(::getpid()),
      ai,
      [&] {
        ModelWiring wiring{data,   keyring,  watcher, pasteboard, recognizer, clock,     trust,
                           settings, panel, ai,      {},         &lock,      &keySynth, &panel.prompt(),
                           &payloadSaver};
        panel.setModel(&wiring.makeShared());
        wheel.setModel(AppModel::shared());
      },
      panel,
      [] { AppModel::shared()->start(); },
      statusItem,
      [&shortcuts] { shortcuts.registerHotkeys(); },
      snippetTyper,
      cliServer,
      updater,
      [&loginItem, &settings] {
        LoginItemLaunch::applyDefaultOnLaunch(loginItem, settings, [](const std::string& line) { logInfo(line); });
      },
      [&settings] { return settings.onboarded(); },
      windows,
      clock,
      [&switches, &args] { switches.handle(args); },
      [&watcher] { watcher.setOwner(nullptr); },
      [] {
        if (AppModel* m = AppModel::shared()) m->closeStore();
      },
      [&log] { log.flush(); },
  });

  // Listening before start-up: a launch right behind this one connects and
  // is answered once the event loop runs, after start-up.
  InstanceSocket instance([&](const std::vector<std::string>& theirs) {
    if (theirs.size() <= 1) {
      delegate.shouldHandleReopen();
    } else {
      switches.handle(theirs);
    }
  });
  if (!instance.listen(socketPath)) logInfo("instance socket unavailable");

  QuitSignals quitSignals;
  QObject::connect(&quitSignals, &QuitSignals::quitRequested, [] { QCoreApplication::quit(); });
  QObject::connect(&app, &QCoreApplication::aboutToQuit, [&delegate, &ai] {
    ai.appWillQuit();
    delegate.willTerminate();
  });

  delegate.start();
  const int rc = QApplication::exec();
  // Whatever is left of the log reaches the disk before the process ends.
  log.flush();
  return rc;
}
