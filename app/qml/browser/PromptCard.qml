// The alert on show over the open panel (the controller's PanelPrompt): a
// dimmed backdrop that takes every click, and a card with the message, the
// informative text, the field when there is one and the buttons, the first
// one the default at the right. Return and Esc reach it through the panel's
// key map.
import QtQuick
import QtQuick.Controls.Basic
import Qt5Compat.GraphicalEffects
import Vandrel

Item {
  id: promptLayer
  required property QtObject prompt
  readonly property bool shown: !!prompt && prompt.shown
  // Gone: the search field takes the keyboard back.
  signal closed()
  visible: shown

  MouseArea {
    objectName: "promptBackdrop"
    anchors.fill: parent
    enabled: promptLayer.shown
    acceptedButtons: Qt.AllButtons
    hoverEnabled: true
    Rectangle {
      anchors.fill: parent
      color: Qt.rgba(0, 0, 0, 0.25)
    }
  }

  Rectangle {
    id: card
    objectName: "promptCard"
    anchors.centerIn: parent
    width: Math.max(320, (promptLayer.shown ? Math.max(promptLayer.prompt.fieldWidth, promptLayer.prompt.previewWidth) : 0) + 48)
    height: texts.implicitHeight + 40
    radius: 20
    color: Surf.card
    layer.enabled: true
    layer.effect: DropShadow {
      transparentBorder: true
      color: Qt.rgba(0, 0, 0, 0.35)
      radius: 22
      samples: 45
      verticalOffset: 10
    }
    MouseArea { anchors.fill: parent }  // clicks on the card stay on it

    Column {
      id: texts
      x: 24
      y: 20
      width: card.width - 48
      spacing: 8

      Text {
        objectName: "promptMessage"
        width: parent.width
        text: promptLayer.shown ? promptLayer.prompt.message : ""
        wrapMode: Text.Wrap
        font.family: Kit.uiFamily
        font.pixelSize: 15
        font.weight: Font.DemiBold
        color: Surf.primary
        textFormat: Text.PlainText
      }
      Text {
        objectName: "promptInformative"
        visible: text.length > 0
        width: parent.width
        text: promptLayer.shown ? promptLayer.prompt.informative : ""
        wrapMode: Text.Wrap
        font.family: Kit.uiFamily
        font.pixelSize: 13
        color: Surf.secondary
        textFormat: Text.PlainText
      }
      Rectangle {
        objectName: "promptFieldBox"
        visible: promptLayer.shown && promptLayer.prompt.hasField
        width: promptLayer.shown ? promptLayer.prompt.fieldWidth : 0
        height: promptLayer.shown ? promptLayer.prompt.fieldHeight : 0
        radius: 6
        color: Surf.well
        border.width: 1
        border.color: field.activeFocus ? Surf.accent : Surf.alpha(Surf.primary, 0.2 / Surf.primary.a)
        TextInput {
          id: field
          objectName: "promptField"
          anchors.fill: parent
          anchors.leftMargin: 6
          anchors.rightMargin: 6
          verticalAlignment: TextInput.AlignVCenter
          clip: true
          selectByMouse: true
          font.family: Kit.uiFamily
          font.pixelSize: 14
          color: Surf.primary
          selectionColor: Surf.alpha(Surf.accent, 0.5)
          onTextEdited: promptLayer.prompt.text = text
          Accessible.role: Accessible.EditableText
          Accessible.name: promptLayer.shown ? promptLayer.prompt.message : ""
          Text {
            anchors.fill: parent
            verticalAlignment: Text.AlignVCenter
            visible: field.text.length === 0
            text: promptLayer.shown ? promptLayer.prompt.placeholder : ""
            font: field.font
            color: Surf.secondary
            elide: Text.ElideRight
          }
        }
      }
      // A read-only text shown whole, such as what consent would send.
      Rectangle {
        objectName: "promptPreview"
        visible: promptLayer.shown && promptLayer.prompt.hasPreview
        width: promptLayer.shown ? promptLayer.prompt.previewWidth : 0
        height: promptLayer.shown ? promptLayer.prompt.previewHeight : 0
        color: Surf.well
        border.width: 1
        border.color: Surf.alpha(Surf.primary, 0.2 / Surf.primary.a)
        ScrollView {
          anchors.fill: parent
          anchors.margins: 1
          clip: true
          ScrollBar.vertical.policy: ScrollBar.AlwaysOn
          TextArea {
            objectName: "promptPreviewText"
            readOnly: true
            selectByMouse: true
            text: promptLayer.shown ? promptLayer.prompt.preview : ""
            textFormat: TextEdit.PlainText
            wrapMode: TextEdit.Wrap
            font.family: Kit.uiFamily
            font.pixelSize: 12
            color: Surf.primary
            background: null
          }
        }
      }
      CheckBox {
        objectName: "promptCheck"
        visible: promptLayer.shown && promptLayer.prompt.suppression !== ""
        text: promptLayer.shown ? promptLayer.prompt.suppression : ""
        checked: promptLayer.shown && promptLayer.prompt.suppressed
        onToggled: promptLayer.prompt.suppressed = checked
        padding: 0
        font.family: Kit.uiFamily
        font.pixelSize: 12
      }
      Item { width: 1; height: 4 }
      Row {
        objectName: "promptButtons"
        anchors.right: parent.right
        spacing: 8
        layoutDirection: Qt.RightToLeft
        Repeater {
          model: promptLayer.shown ? promptLayer.prompt.buttons : []
          Rectangle {
            required property int index
            required property string modelData
            objectName: "promptButton:" + modelData
            width: Math.max(76, label.implicitWidth + 28)
            height: 28
            radius: 8
            color: index === 0 ? Surf.accent : Surf.well
            Text {
              id: label
              anchors.centerIn: parent
              text: parent.modelData
              font.family: Kit.uiFamily
              font.pixelSize: 13
              font.weight: parent.index === 0 ? Font.DemiBold : Font.Normal
              color: parent.index === 0 ? "white" : Surf.primary
            }
            Accessible.role: Accessible.Button
            Accessible.name: modelData
            MouseArea {
              anchors.fill: parent
              onClicked: promptLayer.prompt.answer(parent.index)
            }
          }
        }
      }
    }
  }

  // Each alert starts with an empty field that has the keyboard.
  Connections {
    target: promptLayer.prompt
    function onChanged() { promptLayer.refresh() }
  }
  function refresh() {
    if (!shown) {
      closed()
      return
    }
    field.text = prompt.text
    if (prompt.hasField) field.forceActiveFocus()
    else card.forceActiveFocus()
  }
}
