// The card's top row: the kind, the title and source lines, the clip's
// tags (each removable from its menu), the add-a-tag control and the pin.
import QtQuick
import Vandrel

Item {
  id: header
  required property Item pane
  required property QtObject appModel
  property var clip: null
  property var words: ({})

  implicitHeight: 30
  height: implicitHeight

  KindIcon {
    id: kindIcon
    anchors.verticalCenter: parent.verticalCenter
    clip: header.clip
    size: 28
  }

  // The title and source lines take what the trailing controls leave.
  Column {
    x: kindIcon.width + 10
    width: Math.max(0, trailing.x - 10 - x)
    anchors.verticalCenter: parent.verticalCenter
    Text {
      objectName: "previewTitle"
      width: parent.width
      text: header.words.title || ""
      font.family: Kit.uiFamily
      font.pixelSize: 14
      font.weight: Font.DemiBold
      color: Surf.primary
      elide: Text.ElideRight
      maximumLineCount: 1
    }
    Row {
      spacing: 5
      width: parent.width
      AppBadge {
        anchors.verticalCenter: parent.verticalCenter
        bundle: header.clip ? header.clip.sourceApp : undefined
        name: header.clip ? header.clip.sourceName : undefined
        size: 14
      }
      Text {
        objectName: "previewSource"
        anchors.verticalCenter: parent.verticalCenter
        width: parent.width - 19
        text: header.words.sourceLine || ""
        font.family: Kit.uiFamily
        font.pixelSize: 12
        color: Surf.secondary
        elide: Text.ElideRight
        maximumLineCount: 1
      }
    }
  }

  Row {
    id: trailing
    anchors.right: parent.right
    anchors.verticalCenter: parent.verticalCenter
    spacing: 10

    Repeater {
      model: header.clip ? header.clip.tags : []
      delegate: Rectangle {
        id: chip
        required property string modelData
        objectName: "tagChip"
        anchors.verticalCenter: parent.verticalCenter
        width: Math.min(chipText.implicitWidth, 160) + 18
        height: 24
        radius: 12
        color: Surf.well
        Text {
          id: chipText
          anchors.centerIn: parent
          width: Math.min(implicitWidth, 160)
          text: "#" + chip.modelData
          font.family: Kit.uiFamily
          font.pixelSize: 12
          font.weight: Font.Medium
          color: Surf.secondary
          elide: Text.ElideRight
        }
        function remove() { PreviewActions.removeTag(header.appModel, header.clip.id, modelData) }
        TapHandler {
          acceptedButtons: Qt.RightButton
          onTapped: header.pane.openMenu(tagMenu, chip, false)
        }
        Component {
          id: tagMenu
          MenuCard {
            width: 160
            MenuItem {
              objectName: "removeTag"
              title: "Remove tag"
              onAction: {
                const remove = chip.remove
                header.pane.closeMenu()
                remove()
              }
            }
          }
        }
      }
    }

    // The add-a-tag control: a plus, or the field while a tag is typed.
    Item {
      objectName: "tagControl"
      visible: !!header.clip && header.clip.id >= 1
      anchors.verticalCenter: parent.verticalCenter
      width: header.pane.addingTag ? 90 : 24
      height: 24

      Rectangle {
        objectName: "addTag"
        visible: !header.pane.addingTag
        width: 24
        height: 24
        radius: 12
        color: Surf.well
        Accessible.role: Accessible.Button
        Accessible.name: "Add a tag"
        Accessible.onPressAction: header.pane.addingTag = true
        SymbolIcon {
          anchors.centerIn: parent
          name: "plus"
          size: 11
          font.bold: true
          color: Surf.secondary
        }
        TapHandler { onTapped: header.pane.addingTag = true }
        HoverHandler { id: plusHover }
        HoverTip { text: "Add a tag"; shown: plusHover.hovered }
      }

      Rectangle {
        visible: header.pane.addingTag
        width: 90
        height: 24
        radius: 12
        color: Surf.well
        TextInput {
          id: field
          objectName: "tagField"
          x: 10
          width: 70
          anchors.verticalCenter: parent.verticalCenter
          text: header.pane.newTag
          onTextEdited: header.pane.newTag = text
          font.family: Kit.uiFamily
          font.pixelSize: 12
          font.weight: Font.Medium
          color: Surf.primary
          clip: true
          Accessible.name: "Add a tag"
          Keys.onReturnPressed: submit()
          Keys.onEnterPressed: submit()
          Keys.onEscapePressed: {
            header.pane.newTag = ""
            header.pane.addingTag = false
          }
          function submit() {
            const typed = header.pane.newTag
            const id = header.clip.id
            header.pane.newTag = ""
            header.pane.addingTag = false
            PreviewActions.addTag(header.appModel, id, typed)
          }
          Text {
            visible: field.text.length === 0
            text: "tag"
            font: field.font
            color: Surf.secondary
          }
        }
      }
    }

    Rectangle {
      objectName: "pinButton"
      readonly property bool pinned: !!header.clip && header.clip.pinned
      anchors.verticalCenter: parent.verticalCenter
      width: 30
      height: 30
      radius: 15
      color: Surf.well
      Accessible.role: Accessible.Button
      Accessible.name: pinned ? "Unpin" : "Pin"
      Accessible.onPressAction: header.togglePin()
      SymbolIcon {
        objectName: "pinSymbol"
        anchors.centerIn: parent
        name: parent.pinned ? "pin.fill" : "pin"
        size: 13
        color: parent.pinned ? Surf.accent : Surf.secondary
      }
      TapHandler { onTapped: header.togglePin() }
      HoverHandler { id: pinHover }
      HoverTip { text: "Pin (Ctrl+P)"; shown: pinHover.hovered }
    }
  }

  function togglePin() {
    if (clip && clip.id >= 1) PreviewActions.togglePin(appModel, clip.id)
  }
}
