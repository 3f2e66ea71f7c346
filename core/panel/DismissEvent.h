#pragma once

#include "core/panel/ScreenRect.h"

namespace vd {

// Something that may close a floating surface.
struct DismissEvent {
  enum class Kind {
    mouseDown,          // a button went down at `at`
    escape,             // the Esc key
    spaceChanged,       // the current virtual desktop changed
    otherAppActivated,  // another application came to the front
    lostKey,            // the surface no longer holds the keyboard
  };

  Kind kind = Kind::escape;
  ScreenPoint at;  // mouseDown only

  static DismissEvent mouseDown(double x, double y) { return {Kind::mouseDown, {x, y}}; }
  static DismissEvent escape() { return {Kind::escape, {}}; }
  static DismissEvent spaceChanged() { return {Kind::spaceChanged, {}}; }
  static DismissEvent otherAppActivated() { return {Kind::otherAppActivated, {}}; }
  static DismissEvent lostKey() { return {Kind::lostKey, {}}; }

  // Only a click carries a place worth comparing.
  bool operator==(const DismissEvent& o) const {
    return kind == o.kind && (kind != Kind::mouseDown || at == o.at);
  }
};

}  // namespace vd
