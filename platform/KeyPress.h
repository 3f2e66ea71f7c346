#pragma once

#include <cstdint>
#include <string>

namespace vd {

// One key going down, as the panel's key handling sees it.
struct KeyPress {
  std::uint32_t keysym = 0;     // X11 keysym numbering; 0 when the key has none
  std::uint32_t modifiers = 0;  // Shortcut::Modifier bits held at the press
  std::string text;             // what it types, empty when nothing
  // The character the key reads with its modifiers ignored, as shortcuts
  // match it: on a non-Latin layout the Latin letter or digit of the same
  // key. Empty for keys without one (arrows, Return).
  std::string chars;

  bool operator==(const KeyPress&) const = default;
};

}  // namespace vd
