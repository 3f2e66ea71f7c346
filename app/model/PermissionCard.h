#pragma once

#include <string>

namespace vd {

// The permission the panel asks for at its top. Only the accessibility card
// names what could not be pasted; clipTitle is ignored for the others.
struct PermissionCard {
  enum class Kind { accessibility, screenRecording, pasteboard };

  Kind kind = Kind::accessibility;
  std::string clipTitle;

  static PermissionCard accessibility(std::string title) { return {Kind::accessibility, std::move(title)}; }
  static PermissionCard screenRecording() { return {Kind::screenRecording, {}}; }
  static PermissionCard pasteboard() { return {Kind::pasteboard, {}}; }

  bool operator==(const PermissionCard& o) const {
    return kind == o.kind && (kind != Kind::accessibility || clipTitle == o.clipTitle);
  }
};

}  // namespace vd
