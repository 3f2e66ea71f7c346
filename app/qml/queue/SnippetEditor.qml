// The snippets scope's right-hand pane: the selected snippet's title,
// trigger and body, or a new one's, with New, Save, Delete and Insert. It
// holds only the texts of its three fields; the rest is the model's.
import QtQuick
import QtQuick.Controls.Basic
import Vandrel

CardSurface {
  id: editor
  required property QtObject appModel

  property alias title: titleField.text
  property alias trigger: triggerField.text
  property alias body: bodyArea.text

  readonly property var current: {
    const id = appModel.selectedSnippetID
    if (id === undefined || id === null) return null
    for (const s of appModel.snippets) if (s.id === id) return s
    return null
  }

  // The fields follow the selection; with none they keep their texts.
  function load() {
    const s = current
    if (!s) return
    titleField.text = s.title
    triggerField.text = s.trigger
    bodyArea.text = s.body
  }
  Connections {
    target: editor.appModel
    function onSelectedSnippetIDChanged() { editor.load() }
  }
  Component.onCompleted: load()

  Column {
    anchors.fill: parent
    anchors.margins: 16
    spacing: 10

    Item {
      width: parent.width
      height: 30
      Text {
        objectName: "snippetHeading"
        anchors.verticalCenter: parent.verticalCenter
        text: editor.current ? "Snippet" : "New snippet"
        font.family: Kit.uiFamily
        font.pixelSize: 18
        font.weight: Font.DemiBold
        color: Surf.primary
      }
      PillButtonStyle {
        objectName: "newSnippetButton"
        anchors.right: parent.right
        text: "New"
        symbol: "plus"
        onClicked: {
          const prefix = editor.appModel.newSnippet()
          titleField.text = ""
          bodyArea.text = ""
          triggerField.text = prefix
        }
      }
    }

    EditorField {
      id: titleField
      objectName: "snippetTitleField"
      width: parent.width
      placeholderText: "Title"
    }
    EditorField {
      id: triggerField
      objectName: "snippetTriggerField"
      width: parent.width
      mono: true
      placeholderText: { editor.appModel.snippets; return QueueWords.triggerPlaceholder(editor.appModel) }
    }

    Rectangle {
      objectName: "snippetBodyWell"
      width: parent.width
      height: parent.height - y - help.height - actions.height - 2 * parent.spacing
      radius: 10
      color: Surf.alpha(Surf.primary, 0.06 / Surf.primary.a)
      // A long body stays inside its well, clicks on the buttons below too.
      clip: true
      ScrollView {
        anchors.fill: parent
        anchors.margins: 6
        TextArea {
          id: bodyArea
          objectName: "snippetBodyArea"
          font.family: Kit.monoFamily
          font.pixelSize: 14
          color: Surf.primary
          wrapMode: TextEdit.Wrap
          selectByMouse: true
          textFormat: TextEdit.PlainText
          background: null
          padding: 0
        }
      }
    }

    Text {
      id: help
      objectName: "snippetHelp"
      width: parent.width
      text: QueueWords.snippetHelp
      font.family: Kit.uiFamily
      font.pixelSize: 12
      color: Surf.secondary
      wrapMode: Text.Wrap
    }

    Item {
      id: actions
      width: parent.width
      height: 38
      PillButtonStyle {
        objectName: "deleteSnippetButton"
        visible: editor.current !== null
        anchors.verticalCenter: parent.verticalCenter
        text: "Delete"
        onClicked: editor.appModel.deleteSnippet(editor.current.id)
      }
      Row {
        anchors.right: parent.right
        anchors.verticalCenter: parent.verticalCenter
        spacing: 8
        PillButtonStyle {
          objectName: "saveSnippetButton"
          anchors.verticalCenter: parent.verticalCenter
          text: "Save"
          enabled: titleField.text.length > 0 && triggerField.text.length > 0
          opacity: enabled ? 1 : 0.4
          onClicked: editor.appModel.saveSnippetFields(editor.current ? editor.current.id : null,
                                                       triggerField.text, titleField.text, bodyArea.text)
        }
        PillButtonStyle {
          objectName: "insertSnippetButton"
          visible: editor.current !== null
          anchors.verticalCenter: parent.verticalCenter
          prominent: true
          text: "Insert"
          symbol: "return"
          onClicked: editor.appModel.insertSnippet(editor.current.id)
        }
      }
    }
  }
}
