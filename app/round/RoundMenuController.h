#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/panel/PanelDismisser.h"
#include "app/panel/RoundMenuService.h"
#include "app/round/RoundState.h"
#include "app/round/RoundWindow.h"
#include "core/model/Date.h"
#include "core/panel/ScreenRect.h"
#include "platform/Clock.h"
#include "platform/KeyPress.h"
#include "platform/Subscription.h"

namespace vd {

class AppModel;
class DisplayPrefs;
class EventMonitors;
class HotkeyCenter;
class Screens;
class Workspace;

// The round menu: opened at the pointer by the "wheel" shortcut's press,
// eight chips on a ring, the one the pointer moves toward pasted when the
// shortcut goes up; a short tap leaves it open for clicks and keys. It owns
// the state, the window (built once, then reused), the pointer tracking,
// the keys and the closing. Main thread only.
class RoundMenuController final : public RoundMenuService {
 public:
  // What the view may ask. Each holds the controller weakly.
  struct Callbacks {
    std::function<void(int)> onPick;
    std::function<void(RoundTab)> onTab;
    std::function<void()> onClose;
  };

  struct Deps {
    Screens& screens;
    Clock& clock;
    DisplayPrefs& display;
    EventMonitors& monitors;
    Workspace& workspace;
    HotkeyCenter* hotkeys = nullptr;
    // Builds the window with its view over the state; called at the first
    // opening. Nothing means no window could be made.
    std::function<std::unique_ptr<RoundWindow>(RoundState&, Callbacks)> makeWindow;
    // Called after a close that no paste follows: the notch panel, when it
    // is open below the menu, takes the keyboard back.
    std::function<void()> closedWithoutPaste;
    std::function<void(const std::string&)> log;
  };

  explicit RoundMenuController(Deps deps);
  ~RoundMenuController() override;
  RoundMenuController(const RoundMenuController&) = delete;
  RoundMenuController& operator=(const RoundMenuController&) = delete;

  // The model whose clips, snippets and paste service the menu uses.
  void setModel(AppModel* model) { model_ = model; }

  // RoundMenuService.
  void begin() override;
  void end() override;

  void close();
  void choose(int id);
  // One key going down while the menu is open; true when it was taken.
  bool key(const KeyPress& press);
  void tick();
  void loadItems();

  RoundState& state() { return state_; }
  RoundWindow* window() const { return window_.get(); }
  ScreenPoint centre() const { return centre_; }
  bool isOpen() const { return window_ && window_->isVisible(); }
  bool tracking() const { return timer_ != 0; }
  // Whether the pointer's motion events drive the tracking (else it polls
  // every sixtieth of a second).
  bool followsMotion() const { return bool(motion_); }
  bool keyMonitorInstalled() const { return bool(monitor_); }
  bool dismisserActive() const { return dismisser_ && dismisser_->isActive(); }

 private:
  void closeMenu(bool pasteFollows);
  void moved();
  void fadeStep();
  PanelDismisser& dismisser();
  void log(const std::string& line) const;
  template <class F>
  Clock::TimerId later(double seconds, F f);

  Deps deps_;
  AppModel* model_ = nullptr;
  RoundState state_;
  std::unique_ptr<RoundWindow> window_;
  Clock::TimerId timer_ = 0;
  Clock::TimerId step_ = 0;  // the tracking step a motion asked for
  Clock::TimerId fade_ = 0;
  Date fadeFrom_ = 0;
  Date pressedAt_ = 0;
  std::optional<Date> drawnAt_;
  ScreenPoint centre_{0, 0};
  Subscription monitor_;
  Subscription motion_;
  std::unique_ptr<PanelDismisser> dismisser_;
  std::vector<Clock::TimerId> pending_;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace vd
