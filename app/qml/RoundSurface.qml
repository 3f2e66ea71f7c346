// The round menu's disc. Solid when nothing can show through it (no
// compositor, or Reduce Transparency); otherwise the menu material's
// stand-in over a tinted circle. Linux has no system glass, so nothing
// else is ever drawn here.
import QtQuick
import Vandrel

Item {
  id: surface
  property bool dark: false
  property bool solid: true

  Rectangle {
    anchors.fill: parent
    visible: surface.solid
    radius: width / 2
    color: surface.dark ? Qt.rgba(0.19, 0.19, 0.21, 1) : "white"
  }
  Rectangle {
    anchors.fill: parent
    visible: !surface.solid
    radius: width / 2
    color: surface.dark ? Qt.rgba(0, 0, 0, 0.3) : Qt.rgba(1, 1, 1, 0.38)
  }
  VisualEffect {
    anchors.fill: parent
    visible: !surface.solid
    radius: width / 2
  }
}
