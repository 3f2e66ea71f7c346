// A key cap: the key's text on a faint rounded square.
import QtQuick
import Vandrel

Rectangle {
  id: cap
  property string text

  implicitWidth: label.implicitWidth + 12
  implicitHeight: label.implicitHeight + 4
  width: implicitWidth
  height: implicitHeight
  radius: 5
  color: Surf.alpha(Surf.primary, 0.1 / Surf.primary.a)

  Text {
    id: label
    anchors.centerIn: parent
    text: cap.text
    font.family: Kit.uiFamily
    font.pixelSize: 11
    font.weight: Font.DemiBold
    color: Surf.secondary
  }
}
