// A capsule button: white on the accent's gradient when primary, else the
// primary colour on a faint fill; 34 high with 16 at the sides, or 42 and
// 22 when big. An optional symbol stands before the title.
import QtQuick
import Qt5Compat.GraphicalEffects
import Vandrel

Item {
  id: button
  property string title
  property string symbol
  property bool primary: false
  property bool big: false
  signal clicked()

  readonly property real sidePadding: big ? 22 : 16
  readonly property bool down: area.pressed

  implicitWidth: content.implicitWidth + 2 * sidePadding
  implicitHeight: big ? 42 : 34
  width: implicitWidth
  height: implicitHeight

  Accessible.role: Accessible.Button
  Accessible.name: title
  Accessible.onPressAction: button.clicked()

  Rectangle {
    id: fill
    objectName: "pillFill"
    anchors.fill: parent
    radius: height / 2
    visible: button.primary
    gradient: Gradient {
      GradientStop { position: 0; color: Surf.alpha(Surf.accent, 0.92) }
      GradientStop { position: 1; color: Surf.accent }
    }
    opacity: button.down ? 0.85 : 1
  }
  Rectangle {
    anchors.fill: parent
    radius: height / 2
    visible: !button.primary
    color: button.down ? Surf.alpha(Surf.primary, 0.16 / Surf.primary.a) : Surf.well
  }

  Row {
    id: content
    anchors.centerIn: parent
    spacing: 6
    SymbolIcon {
      anchors.verticalCenter: parent.verticalCenter
      visible: button.symbol !== ""
      name: button.symbol
      size: button.big ? 16 : 14
      color: button.primary ? "white" : Surf.primary
    }
    Text {
      objectName: "pillTitle"
      anchors.verticalCenter: parent.verticalCenter
      text: button.title
      font.family: Kit.uiFamily
      font.pixelSize: button.big ? 15 : 13
      font.weight: Font.DemiBold
      color: button.primary ? "white" : Surf.primary
      textFormat: Text.PlainText
    }
  }

  MouseArea {
    id: area
    anchors.fill: parent
    onClicked: button.clicked()
  }
}
