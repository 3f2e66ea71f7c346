// A section title inside a menu card.
import QtQuick
import Vandrel

Item {
  property string t
  implicitWidth: label.implicitWidth + 20
  implicitHeight: label.implicitHeight + 11
  width: parent ? parent.width : implicitWidth
  height: implicitHeight
  Accessible.role: Accessible.Heading
  Accessible.name: t

  Text {
    id: label
    x: 10
    y: 8
    width: parent.width - 20
    text: parent.t
    elide: Text.ElideRight
    font.family: Kit.uiFamily
    font.pixelSize: 12
    font.weight: Font.DemiBold
    color: Surf.secondary
  }
}
