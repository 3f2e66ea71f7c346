#include "app/shortcuts/ShortcutActions.h"

namespace vd {
namespace {
ShortcutActions* sharedActions = nullptr;
}

ShortcutActions* ShortcutActions::shared() { return sharedActions; }
void ShortcutActions::setShared(ShortcutActions* actions) { sharedActions = actions; }

void ShortcutActions::registerHotkeys() {
  const HotkeyTable stored = d_.stored ? d_.stored() : HotkeyTable{};
  const HotkeyTable defaults = d_.defaults ? d_.defaults() : HotkeyDefaults::current();
  d_.center.unregisterAll();
  std::map<std::string, std::string> errors;
  for (const Action& a : d_.table) {
    // A stored empty text is registered as it is (and fails): only a
    // missing entry falls back to the default.
    std::string text;
    if (auto s = stored.find(a.name); s != stored.end()) {
      text = s->second;
    } else if (auto def = defaults.find(a.name); def != defaults.end()) {
      text = def->second;
    }
    if (auto error = d_.center.registerShortcut(text, a.press, a.release)) errors[a.name] = *error;
  }
  std::string names;
  for (const auto& entry : errors) names += (names.empty() ? "" : ",") + entry.first;
  if (d_.publish) d_.publish(errors);
  if (!names.empty() && d_.log) d_.log("hotkey errors: " + names);
}

}  // namespace vd
