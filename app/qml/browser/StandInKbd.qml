// A key cap: the kit's Kbd until it lands.
import QtQuick

Rectangle {
  property alias text: label.text
  implicitWidth: label.implicitWidth + 12
  implicitHeight: label.implicitHeight + 4
  radius: 5
  color: BrowserPalette.faint(0.10)
  Text {
    id: label
    anchors.centerIn: parent
    font.pixelSize: 11
    font.weight: Font.DemiBold
    color: BrowserPalette.secondary
  }
}
