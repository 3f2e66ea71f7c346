#pragma once

#include <string_view>
#include <vector>

// Which keys copy and paste in the application in front. Most applications
// take Ctrl+C and Ctrl+V; in a terminal Ctrl+C interrupts the running
// program and Ctrl+V inserts a literal character, so terminals bind the
// clipboard to other keys, or to none at all.
namespace vd::ClipboardKeys {

// The modifiers held with the letter (C to copy, V to paste).
enum class Chord {
  ctrl,       // Ctrl+C, Ctrl+V
  ctrlShift,  // Ctrl+Shift+C, Ctrl+Shift+V
  ctrlAlt,    // Ctrl+Alt+C, Ctrl+Alt+V
  none,       // no key: the application takes nothing from the keyboard
};

struct Keys {
  Chord copy = Chord::ctrl;
  Chord paste = Chord::ctrl;

  bool operator==(const Keys&) const = default;
};

// The keys of an application named by any of `names`: its desktop-entry id,
// and the instance and class of its window (WM_CLASS), compared without
// regard to case. The first name that the table knows decides; an
// application it does not know takes Ctrl+C and Ctrl+V.
Keys forApplication(const std::vector<std::string_view>& names);

// "Ctrl+C", "Ctrl+Shift+V"...; empty for none. For the log.
std::string_view describe(Chord chord, char letter);

}  // namespace vd::ClipboardKeys
