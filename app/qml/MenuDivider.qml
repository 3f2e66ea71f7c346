// A separator line inside a menu card.
import QtQuick
import Vandrel

Item {
  width: parent ? parent.width : 100
  height: 11
  Rectangle {
    x: 6
    y: 5
    width: parent.width - 12
    height: 1
    color: Surf.dark ? Qt.rgba(1, 1, 1, 0.12) : Qt.rgba(0, 0, 0, 0.1)
  }
}
