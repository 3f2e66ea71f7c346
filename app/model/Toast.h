#pragma once

#include <optional>
#include <string>

namespace vd {

// A short confirmation at the bottom of the panel. Every toast gets a fresh
// id, so the timer of an older toast never clears a newer one that happens
// to say the same thing.
struct Toast {
  std::string text;
  std::optional<int> undoID;  // present: the toast offers Undo
  std::string id;

  static Toast make(std::string text, std::optional<int> undoID);

  // How long a toast stays, in seconds.
  static constexpr double plainSeconds = 2.2;
  static constexpr double undoSeconds = 5.0;
  double lifetime() const { return undoID ? undoSeconds : plainSeconds; }

  bool operator==(const Toast&) const = default;
};

}  // namespace vd
