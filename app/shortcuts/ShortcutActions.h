#pragma once

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "app/shortcuts/HotkeyCenter.h"
#include "core/shortcuts/HotkeyDefaults.h"

namespace vd {

// The five global shortcuts bound to their actions. registerHotkeys runs at
// launch and again after every change of a stored shortcut; each run
// replaces every registration and the whole error map. Main thread only.
class ShortcutActions {
 public:
  struct Action {
    std::string name;
    std::function<void()> press;
    std::function<void()> release;  // empty for all but "wheel"
  };

  struct Deps {
    HotkeyCenter& center;
    // The actions, in registration order: window, wheel, queueCopy,
    // queuePaste, snap.
    std::vector<Action> table;
    // The stored bindings (Settings.hotkeys) and the defaults.
    std::function<HotkeyTable()> stored;
    std::function<HotkeyTable()> defaults;
    // Publishes the failed actions' sentences (AppModel.hotkeyErrors).
    std::function<void(std::map<std::string, std::string>)> publish;
    std::function<void(const std::string&)> log;
  };

  explicit ShortcutActions(Deps deps) : d_(std::move(deps)) {}

  // The application's one set, which the Shortcuts page runs again after
  // every change of a stored shortcut; set once at start-up.
  static ShortcutActions* shared();
  static void setShared(ShortcutActions* actions);

  void registerHotkeys();

 private:
  Deps d_;
};

}  // namespace vd
