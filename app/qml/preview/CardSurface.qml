// The preview's card: a rounded white (or dark) surface with a faint shadow
// below it.
import QtQuick
import Qt5Compat.GraphicalEffects
import Vandrel

Rectangle {
  radius: 26
  color: Surf.card
  layer.enabled: true
  layer.effect: DropShadow {
    // The surface never changes: blurred once, not at every frame (the
    // software renderer would redo it through a whole fade).
    cached: true
    transparentBorder: true
    color: Qt.rgba(0, 0, 0, 0.06)
    radius: 6
    samples: 13
    verticalOffset: 2
  }
}
