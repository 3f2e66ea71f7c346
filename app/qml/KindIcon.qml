// A clip's kind: its symbol on a square of its tint.
import QtQuick
import Vandrel

Rectangle {
  id: icon
  property var clip
  property real size: 36

  readonly property color tint: Surf.tint(Kit.kindTint(clip))

  width: size
  height: size
  radius: 0.3 * size
  color: Surf.alpha(tint, 0.18)

  SymbolIcon {
    anchors.centerIn: parent
    name: Kit.kindSymbol(icon.clip)
    size: 0.42 * icon.size
    color: icon.tint
  }
}
