// One chip of the round menu: a disc of its tint with a sheen on its upper
// half and its symbol in white.
import QtQuick
import Vandrel

Item {
  id: dot
  property string symbol
  property color tint
  property real size: 46

  width: size
  height: size

  Rectangle {
    anchors.fill: parent
    radius: dot.size / 2
    color: dot.tint
  }
  Rectangle {
    anchors.fill: parent
    radius: dot.size / 2
    gradient: Gradient {
      GradientStop { position: 0; color: Qt.rgba(1, 1, 1, 0.26) }
      GradientStop { position: 0.5; color: Qt.rgba(1, 1, 1, 0) }
    }
  }
  SymbolIcon {
    anchors.centerIn: parent
    name: dot.symbol
    size: dot.size * 0.44
    color: "white"
  }
}
