// A control's tooltip, drawn in the panel itself (the panel holds the
// keyboard grab, so no window of its own): a small card below the control
// while the pointer rests on it.
import QtQuick
import Vandrel

Rectangle {
  id: tip
  property string text
  property bool shown: false

  visible: shown && text !== ""
  z: 20
  anchors.top: parent.bottom
  anchors.topMargin: 6
  anchors.horizontalCenter: parent.horizontalCenter
  width: label.implicitWidth + 14
  height: label.implicitHeight + 8
  radius: 6
  color: Surf.menu
  border.width: 0.5
  border.color: Surf.alpha(Surf.primary, 0.2 / Surf.primary.a)
  Text {
    id: label
    anchors.centerIn: parent
    text: tip.text
    font.family: Kit.uiFamily
    font.pixelSize: 12
    color: Surf.primary
  }
}
