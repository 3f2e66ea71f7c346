#pragma once

#include <functional>
#include <string>

namespace vd {

class AICoordinator;
class BackgroundService;
class Clock;
class PanelService;
class WindowsService;

// Start-up, quit and reopen: the one place where the long-lived services
// start, in one fixed order, on the main thread. It holds no state of its
// own; everything it starts is owned elsewhere.
class AppDelegate {
 public:
  struct Parts {
    // 1-2: no window at start and closing one never quits; the main menu.
    std::function<void()> accessoryPolicy;
    std::function<void()> installMenu;
    // 3: the launch line.
    std::function<void(const std::string&)> log;
    std::string version;  // empty: "?"
    long long pid = 0;
    // 4-7.
    AICoordinator& ai;
    std::function<void()> makeModel;
    PanelService& panel;
    std::function<void()> startModel;
    // 8-13.
    BackgroundService& statusItem;
    std::function<void()> registerHotkeys;
    BackgroundService& snippetTyper;
    BackgroundService& cliServer;
    BackgroundService& updater;
    std::function<void()> applyLoginItemDefault;
    // 14: onboarding 0.6 s later while not finished.
    std::function<bool()> onboarded;
    WindowsService& windows;
    Clock& clock;
    // 15: the launch switches.
    std::function<void()> handleArguments;

    // Quit, after the local model server: capture stops, the history is
    // closed (its log folded into the database), and the log is flushed
    // after "quit".
    std::function<void()> stopCapture;
    std::function<void()> closeStore;
    std::function<void()> flushLog;
  };

  static constexpr double kOnboardingDelay = 0.6;
  static constexpr double kServerStopWait = 3.0;

  explicit AppDelegate(Parts parts) : p_(std::move(parts)) {}

  void start();
  void willTerminate();
  // The user opened the application again while it runs.
  bool shouldHandleReopen();

  static std::string launchLine(const std::string& version, long long pid);

 private:
  Parts p_;
  bool started_ = false;
  bool terminated_ = false;
};

}  // namespace vd
