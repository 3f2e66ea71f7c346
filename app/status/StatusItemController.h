#pragma once

#include <QColor>
#include <QObject>
#include <QString>

#include <cstddef>
#include <functional>
#include <optional>
#include <string>

#include "app/launch/BackgroundService.h"
#include "app/status/MenuBarGlyph.h"
#include "platform/Clock.h"

class QAction;
class QMenu;

namespace vd {

class AlertService;
class PanelService;
class Settings;
class SnapService;
class StatusItem;
class Updater;
class WindowsService;

// The tray icon and its menu, the application's one permanent presence.
// The icon follows the capture state (saving, paused, unable to see the
// clipboard) on a 2 s tick and is redrawn only when that state or the
// palette changes; the menu is built afresh each time it opens. Main
// thread only.
class StatusItemController final : public QObject, public BackgroundService {
  Q_OBJECT

 public:
  struct Parts {
    StatusItem& item;
    Settings& settings;
    Clock& clock;
    PanelService& panel;
    SnapService& snap;
    WindowsService& windows;
    AlertService& alerts;
    const Updater& updater;
    // What the menu reads of the application model and asks of it.
    std::function<bool()> captureBlocked;
    std::function<std::size_t()> queueLength;
    std::function<void(std::optional<int>)> pause;
    std::function<void()> showQueueScope;
    std::function<void()> quit;
    std::function<void(const std::string&)> log;
  };

  static constexpr double kTick = 2.0;
  static constexpr const char* kNoTray =
      "status item: no system tray (no StatusNotifierItem host, no owner of _NET_SYSTEM_TRAY_S0); "
      "the item docks when one starts";
  static constexpr const char* kTrayArrived = "status item: a system tray is here";
  static constexpr const char* kNotSetUp = "Updates are not set up in this build.";

  explicit StatusItemController(Parts parts, QObject* parent = nullptr);
  ~StatusItemController() override;

  // Creates the item and the tick; once.
  void start() override;
  // Recomputes the state and refreshes the icon and its description.
  void updateIcon();
  // Rebuilds the menu; runs each time before it opens.
  void menuNeedsUpdate();

  // The menu actions.
  void openWindow();
  void openQueue();
  void snap();
  // Minutes, or none until resumed.
  void pause(std::optional<int> minutes);
  void resume();
  void settings();
  void openPasteboardSettings();
  void checkUpdates();
  void quit();

  QMenu* menu() const { return menu_; }
  std::optional<MenuBarGlyph::State> shown() const { return shown_; }
  MenuBarGlyph::State state() const;

  // "Vandrel", "Vandrel, saving is paused", "Vandrel, can't see your copies".
  static const char* description(MenuBarGlyph::State state);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  QAction* add(const QString& title, void (StatusItemController::*action)());
  void redraw();

  Parts p_;
  QMenu* menu_;
  QMenu* pauseMenu_;
  std::optional<MenuBarGlyph::State> shown_;
  QColor colour_;
  QString toolTip_;
  bool started_ = false;
  bool trayKnown_ = false;
  Clock::TimerId tick_ = 0;
};

}  // namespace vd
