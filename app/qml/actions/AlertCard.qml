// An alert as a modal card inside the panel: its message, its text, the
// one-line field when it has one (holding the keyboard), and its buttons,
// the first one the default. Return answers with the first button, Esc
// and the backdrop dismiss it. The panel closing dismisses it too.
import QtQuick
import QtQuick.Controls as C
import Qt5Compat.GraphicalEffects
import Vandrel

Item {
  id: alertLayer
  // PanelAlerts, or null when alerts are not drawn in the panel.
  property QtObject alerts: null
  property QtObject panelState: null
  readonly property var alert: alerts ? alerts.current : undefined
  readonly property bool shown: alert !== undefined && alert !== null
  visible: shown

  function finish(button) {
    if (alertLayer.alerts) alertLayer.alerts.answer(button, field.text)
  }

  onShownChanged: {
    if (!shown) return
    field.text = ""
    if (alert.hasField) field.forceActiveFocus()
    else card.forceActiveFocus()
  }

  Connections {
    target: alertLayer.panelState
    function onModeChanged() {
      if (alertLayer.panelState.mode !== "open" && alertLayer.alerts) alertLayer.alerts.dismissAll()
    }
  }

  MouseArea {
    objectName: "alertBackdrop"
    anchors.fill: parent
    enabled: alertLayer.shown
    hoverEnabled: true
    onClicked: alertLayer.finish(-1)
    Rectangle {
      anchors.fill: parent
      color: Qt.rgba(0, 0, 0, 0.35)
    }
  }

  Rectangle {
    id: card
    objectName: "alertCard"
    anchors.centerIn: parent
    width: 420
    height: content.implicitHeight + 40
    radius: 18
    color: Surf.card
    focus: true
    Keys.onEscapePressed: alertLayer.finish(-1)
    Keys.onReturnPressed: alertLayer.finish(0)
    Keys.onEnterPressed: alertLayer.finish(0)
    layer.enabled: true
    layer.effect: DropShadow {
      transparentBorder: true
      color: Qt.rgba(0, 0, 0, 0.3)
      radius: 18
      samples: 37
      verticalOffset: 6
    }
    MouseArea { anchors.fill: parent }  // clicks on the card stay on it

    Column {
      id: content
      x: 20
      y: 20
      width: parent.width - 40
      spacing: 10

      Text {
        objectName: "alertMessage"
        width: parent.width
        text: alertLayer.shown ? alertLayer.alert.message : ""
        font.family: Kit.uiFamily
        font.pixelSize: 15
        font.weight: Font.DemiBold
        color: Surf.primary
        wrapMode: Text.Wrap
      }
      Text {
        width: parent.width
        visible: text !== ""
        text: alertLayer.shown ? alertLayer.alert.informative : ""
        font.family: Kit.uiFamily
        font.pixelSize: 13
        color: Surf.secondary
        wrapMode: Text.Wrap
      }
      C.TextField {
        id: field
        objectName: "alertField"
        visible: alertLayer.shown && alertLayer.alert.hasField
        width: alertLayer.shown && alertLayer.alert.hasField ? alertLayer.alert.fieldWidth : 0
        height: alertLayer.shown && alertLayer.alert.hasField ? alertLayer.alert.fieldHeight : 0
        topPadding: 2
        bottomPadding: 2
        leftPadding: 8
        placeholderText: alertLayer.shown ? alertLayer.alert.placeholder : ""
        placeholderTextColor: Surf.secondary
        font.family: Kit.uiFamily
        font.pixelSize: 13
        color: Surf.primary
        background: Rectangle {
          radius: 6
          color: Surf.well
          border.width: 1
          border.color: Surf.alpha(Surf.accent, 0.6)
        }
        Keys.onEscapePressed: alertLayer.finish(-1)
        onAccepted: alertLayer.finish(0)
      }
      Item {
        width: parent.width
        height: buttons.height + 6
        Row {
          id: buttons
          anchors.right: parent.right
          anchors.bottom: parent.bottom
          layoutDirection: Qt.RightToLeft
          spacing: 10
          Repeater {
            model: alertLayer.shown ? alertLayer.alert.buttons : []
            PillButtonStyle {
              objectName: "alertButton:" + modelData
              prominent: index === 0
              compact: true
              text: modelData
              onClicked: alertLayer.finish(index)
            }
          }
        }
      }
    }
  }
}
