// The capsule button of the preview, queue, editor and permission cards.
// Prominent: white on the accent's gradient, 38 high (30 compact); plain:
// the primary colour on the well, always 30 high.
import QtQuick
import QtQuick.Templates as T
import Qt5Compat.GraphicalEffects
import Vandrel

T.Button {
  id: button
  property bool prominent: false
  property bool compact: false
  // A symbol before the title; none when empty.
  property string symbol: ""

  readonly property real pillHeight: prominent && !compact ? 38 : 30
  readonly property real sidePadding: prominent ? (compact ? 16 : 18) : 14

  implicitWidth: label.implicitWidth + 2 * sidePadding
  implicitHeight: pillHeight
  leftPadding: sidePadding
  rightPadding: sidePadding
  topPadding: 0
  bottomPadding: 0
  opacity: prominent && down ? 0.85 : 1
  // The panel's keys stay with its search field after a click.
  focusPolicy: Qt.NoFocus

  contentItem: Item {
    implicitWidth: label.implicitWidth
    implicitHeight: label.implicitHeight
    Row {
      id: label
      anchors.centerIn: parent
      spacing: 6
      SymbolIcon {
        visible: button.symbol !== ""
        anchors.verticalCenter: parent.verticalCenter
        name: button.symbol
        size: title.font.pixelSize
        color: title.color
      }
      Text {
        id: title
        anchors.verticalCenter: parent.verticalCenter
        text: button.text
        font.family: Kit.uiFamily
        font.pixelSize: button.prominent && !button.compact ? 15 : 13
        font.weight: button.prominent ? Font.DemiBold : Font.Medium
        color: button.prominent ? "white" : Surf.primary
        elide: Text.ElideRight
      }
    }
  }

  background: Item {
    implicitHeight: button.pillHeight
    // Pressed, the plain pill darkens by a capsule of the primary colour
    // behind its well.
    Rectangle {
      anchors.fill: parent
      radius: height / 2
      visible: !button.prominent
      color: Surf.alpha(Surf.primary, (button.down ? 0.08 : 0) / Surf.primary.a)
    }
    Rectangle {
      anchors.fill: parent
      radius: height / 2
      visible: !button.prominent
      color: Surf.well
    }
    Rectangle {
      id: fill
      anchors.fill: parent
      radius: height / 2
      visible: button.prominent
      gradient: Gradient {
        GradientStop { position: 0; color: Surf.alpha(Surf.accent, 0.92) }
        GradientStop { position: 1; color: Surf.accent }
      }
      border.width: 0.5
      border.color: Qt.rgba(1, 1, 1, 0.28)
      layer.enabled: button.prominent
      layer.effect: DropShadow {
        transparentBorder: true
        color: Surf.alpha(Surf.accent, 0.3)
        radius: 6
        samples: 13
        verticalOffset: 2
      }
    }
  }
}
