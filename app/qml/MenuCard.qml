// A drop-down card of the panel's own menus: its rows one above the other,
// 8 of padding, exactly `width` wide, on a rounded card with a shadow.
// Rows beyond `maxHeight` scroll inside the card, so a long card stays on
// the panel's surface, where every row can be reached.
import QtQuick
import Qt5Compat.GraphicalEffects
import Vandrel

Item {
  id: card
  default property alias content: rows.data
  property real maxHeight: Infinity
  // The rows' scroller, for a wheel turn or a test.
  property alias scroller: scroller
  width: 240
  implicitHeight: Math.min(rows.implicitHeight + 16, maxHeight)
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
  Flickable {
    id: scroller
    x: 8
    y: 8
    width: card.width - 16
    height: card.height - 16
    contentWidth: width
    contentHeight: rows.implicitHeight
    interactive: contentHeight > height
    boundsBehavior: Flickable.StopAtBounds
    clip: interactive
    Column {
      id: rows
      width: scroller.width
      spacing: 1
    }
  }
}
