// An alert as a modal card inside the panel: its message, its text, the
// one-line field when it has one (holding the keyboard), and its buttons,
// the first one the default. Return answers with the first button, Esc
// and the backdrop dismiss it. The panel closing dismisses it too.
import QtQuick
import QtQuick.Controls as C
import Qt5Compat.GraphicalEffects
import Vandrel

Item {
  id: layer
  // PanelAlerts, or null when alerts are not drawn in the panel.
  property QtObject alerts: null
  property QtObject panelState: null
  readonly property var alert: alerts ? alerts.current : undefined
  readonly property bool shown: alert !== undefined && alert !== null
  visible: shown

  function finish(button) {
    if (layer.alerts) layer.alerts.answer(button, field.text)
  }

  onShownChanged: {
    if (!shown) return
    field.text = ""
    if (alert.hasField) field.forceActiveFocus()
    else card.forceActiveFocus()
  }

  Connections {
    target: layer.panelState
    function onModeChanged() {
      if (layer.panelState.mode !== "open" && layer.alerts) layer.alerts.dismissAll()
    }
  }

  MouseArea {
    objectName: "alertBackdrop"
    anchors.fill: parent
    enabled: layer.shown
    hoverEnabled: true
    onClicked: layer.finish(-1)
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
    Keys.onEscapePressed: layer.finish(-1)
    Keys.onReturnPressed: layer.finish(0)
    Keys.onEnterPressed: layer.finish(0)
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
        text: layer.shown ? layer.alert.message : ""
        font.family: Kit.uiFamily
        font.pixelSize: 15
        font.weight: Font.DemiBold
        color: Surf.primary
        wrapMode: Text.Wrap
      }
      Text {
        width: parent.width
        visible: text !== ""
        text: layer.shown ? layer.alert.informative : ""
        font.family: Kit.uiFamily
        font.pixelSize: 13
        color: Surf.secondary
        wrapMode: Text.Wrap
      }
      C.TextField {
        id: field
        objectName: "alertField"
        visible: layer.shown && layer.alert.hasField
        width: layer.shown && layer.alert.hasField ? layer.alert.fieldWidth : 0
        height: layer.shown && layer.alert.hasField ? layer.alert.fieldHeight : 0
        topPadding: 2
        bottomPadding: 2
        leftPadding: 8
        placeholderText: layer.shown ? layer.alert.placeholder : ""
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
        Keys.onEscapePressed: layer.finish(-1)
        onAccepted: layer.finish(0)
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
            model: layer.shown ? layer.alert.buttons : []
            PillButtonStyle {
              objectName: "alertButton:" + modelData
              prominent: index === 0
              compact: true
              text: modelData
              onClicked: layer.finish(index)
            }
          }
        }
      }
    }
  }
}
