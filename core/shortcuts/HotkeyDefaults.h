#pragma once

#include <map>
#include <optional>
#include <string>

namespace vd {

// Global shortcuts by action name ("window", "wheel", "queueCopy",
// "queuePaste", "snap"), each a "+"-joined text of modifier words and a key.
using HotkeyTable = std::map<std::string, std::string>;

// The default global shortcuts, the defaults of the earlier release, and the
// rule that carries a user's stored table over to the current defaults.
namespace HotkeyDefaults {

// "window" is ctrl+V (Super+V) here: shift+cmd+V would be Ctrl+Shift+V, the
// paste key of every terminal, and grabbing it system-wide breaks pasting.
const HotkeyTable& current();
const HotkeyTable& legacy();

// The current defaults, overridden by each stored entry for a known action
// unless that entry is still the earlier release's default (compared without
// regard to case, order or empty parts). Pure.
HotkeyTable migrate(const std::optional<HotkeyTable>& stored);

}  // namespace HotkeyDefaults
}  // namespace vd
