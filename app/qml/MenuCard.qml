// A drop-down card of the panel's own menus: its rows one above the other,
// 8 of padding, exactly `width` wide, on a rounded card with a shadow.
import QtQuick
import Qt5Compat.GraphicalEffects
import Vandrel

Item {
  id: card
  default property alias content: rows.data
  width: 240
  implicitHeight: rows.implicitHeight + 16
  height: implicitHeight
  Accessible.role: Accessible.PopupMenu

  Rectangle {
    anchors.fill: parent
    radius: 20
    color: Surf.menu
    layer.enabled: true
    layer.effect: DropShadow {
      transparentBorder: true
      color: Qt.rgba(0, 0, 0, 0.35)
      radius: 22
      samples: 45
      verticalOffset: 10
    }
  }
  Column {
    id: rows
    x: 8
    y: 8
    width: card.width - 16
    spacing: 1
  }
}
