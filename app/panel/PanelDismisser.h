#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "core/panel/DismissEvent.h"
#include "core/panel/DismissPolicy.h"
#include "core/panel/PanelRole.h"
#include "core/panel/ScreenRect.h"
#include "platform/Subscription.h"

namespace vd {

class EventMonitors;
class HotkeyCenter;
class Workspace;

// Closes one floating surface when the user turns elsewhere. While
// started it watches clicks anywhere, Esc (as its escape mode says), the
// virtual desktop and the active window, turns each into a DismissEvent,
// asks the policy and, when it says so, logs and calls the owner's close,
// which stops it. It never hides anything itself. Main thread only.
class PanelDismisser {
 public:
  // How Esc pressed while another application has the keyboard is caught.
  enum class EscapeMode {
    none,     // not at all: the owner handles Esc itself
    observe,  // seen through raw keys, and left to the other application too
    swallow,  // taken by a global hot key on Esc
    // observe where raw keys can be had, otherwise swallow. X11 always has
    // them, so here this observes.
    observeElseSwallow,
  };

  struct Deps {
    EventMonitors& monitors;
    Workspace& workspace;
    HotkeyCenter* hotkeys = nullptr;  // for swallow; none means unavailable
    // Whether a modal window or layer is up: clicks then close nothing.
    std::function<bool()> modal;
    std::function<void(const std::string&)> log;
  };

  PanelDismisser(Deps deps, PanelRole role, std::string name, EscapeMode escape,
                 std::function<std::vector<ScreenRect>()> inside, std::function<void()> onClose);
  ~PanelDismisser();
  PanelDismisser(const PanelDismisser&) = delete;
  PanelDismisser& operator=(const PanelDismisser&) = delete;

  void start();
  void stop();
  void fire(const DismissEvent& event, const std::string& reason);

  bool isActive() const { return active_; }
  const std::string& name() const { return name_; }

 private:
  static bool isEscape(std::uint32_t keysym, std::uint32_t modifiers);

  Deps deps_;
  PanelRole role_;
  std::string name_;
  EscapeMode escape_;
  std::function<std::vector<ScreenRect>()> inside_;
  std::function<void()> onClose_;
  std::vector<Subscription> subscriptions_;
  std::optional<std::uint32_t> escapeKeyID_;
  bool active_ = false;
};

}  // namespace vd
