#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace vd {

// A global shortcut as the desktop grabs it: a key by its keysym and a set of
// modifier keys.
struct Shortcut {
  // Modifier keys by their Linux names. Stored texts keep their own words:
  // "cmd" is Ctrl, "ctrl" is Super, "opt" is Alt, "shift" is Shift.
  enum Modifier : std::uint32_t {
    Shift = 1u << 0,
    Ctrl = 1u << 1,
    Alt = 1u << 2,
    Super = 1u << 3,
  };

  // The keysym of the key in the current layout. Only A-Z (as the
  // lower-case letter's keysym), 0-9 and Space can be named, and their
  // keysyms are their Latin-1 code points.
  std::uint32_t keysym = 0;
  std::uint32_t modifiers = 0;

  bool operator==(const Shortcut&) const = default;
};

// The text form of a shortcut: "+"-joined modifier words and one key,
// compared without regard to case ("shift+cmd+V").
namespace ShortcutText {

// The key and modifiers a text names; nothing without a key that can be
// named. Unknown words are skipped, empty parts dropped, and of several keys
// the last counts.
std::optional<Shortcut> parse(const std::string& text);

// The text shown to the user: each part in stored order by its Linux name,
// joined by "+" ("shift+cmd+V" is "Shift+Ctrl+V", "ctrl+V" is "Super+V",
// "cmd+return" is "Ctrl+Return").
// An unknown word is shown upper-cased although parse() skips it.
std::string pretty(const std::string& text);

// The key's own name, for sentences about it ("V", "2", "Space").
std::string keyName(std::uint32_t keysym);

}  // namespace ShortcutText
}  // namespace vd
