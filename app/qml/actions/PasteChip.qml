// One option of the paste-as strip: its title, semibold on an accent
// capsule while chosen. A tap only chooses; nothing is pasted.
import QtQuick
import QtQuick.Templates as T
import Vandrel

T.Button {
  id: chip
  property bool chosen: false

  implicitWidth: label.implicitWidth + 28
  implicitHeight: 30
  leftPadding: 14
  rightPadding: 14
  Accessible.role: Accessible.Button
  Accessible.name: text
  Accessible.selected: chosen

  contentItem: Text {
    id: label
    text: chip.text
    font.family: Kit.uiFamily
    font.pixelSize: 13
    font.weight: chip.chosen ? Font.DemiBold : Font.Medium
    color: Surf.primary
    horizontalAlignment: Text.AlignHCenter
    verticalAlignment: Text.AlignVCenter
  }
  background: Rectangle {
    radius: height / 2
    visible: chip.chosen
    color: Surf.alpha(Surf.accent, 0.18)
    border.width: 1
    border.color: Surf.alpha(Surf.accent, 0.5)
  }
}
