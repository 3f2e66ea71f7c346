// The lower end of the single-clip card: the paste-as row when it shows,
// then Copy, Add to queue, Tools, a gap and Paste. It keeps no data of its
// own; ClipActions holds the options and the choice.
import QtQuick
import QtQuick.Controls as C
import Vandrel

Item {
  id: row
  required property QtObject appModel
  // The clip shown in the card, as the model lists it.
  property var clip: null
  readonly property alias actions: clipActions

  implicitWidth: 480
  implicitHeight: rows.implicitHeight

  ClipActions {
    id: clipActions
    appModel: row.appModel
    clipID: row.clip ? row.clip.id : null
  }

  Column {
    id: rows
    width: parent.width
    spacing: 12

    Item {
      id: pasteAs
      objectName: "pasteAsRow"
      visible: clipActions.rowShows
      width: parent.width
      height: 36

      Text {
        id: pasteAsLabel
        anchors.verticalCenter: parent.verticalCenter
        text: "Paste as"
        font.family: Kit.uiFamily
        font.pixelSize: 12
        font.weight: Font.Medium
        color: Surf.secondary
      }
      Rectangle {
        id: strip
        objectName: "pasteAsStrip"
        x: pasteAsLabel.width + 10
        anchors.verticalCenter: parent.verticalCenter
        width: Math.min(chips.implicitWidth + 6, parent.width - x)
        height: 36
        radius: height / 2
        color: Surf.well
        clip: true

        Flickable {
          anchors.fill: parent
          anchors.margins: 3
          contentWidth: chips.implicitWidth
          contentHeight: height
          flickableDirection: Flickable.HorizontalFlick
          boundsBehavior: Flickable.StopAtBounds
          Row {
            id: chips
            spacing: 2
            Repeater {
              model: clipActions.options
              PasteChip {
                objectName: "chip:" + modelData.title
                text: modelData.title
                chosen: modelData.title === clipActions.chosen
                onClicked: clipActions.choose(modelData.title)
              }
            }
          }
        }
      }
    }

    Item {
      objectName: "actionButtons"
      width: parent.width
      height: 38

      Row {
        anchors.verticalCenter: parent.verticalCenter
        spacing: 10
        PillButtonStyle {
          objectName: "copyButton"
          anchors.verticalCenter: parent.verticalCenter
          text: "Copy"
          symbol: "doc.on.doc"
          onClicked: clipActions.copy()
        }
        PillButtonStyle {
          objectName: "queueButton"
          anchors.verticalCenter: parent.verticalCenter
          visible: clipActions.canQueue
          text: "Add to queue"
          symbol: "text.line.first.and.arrowtriangle.forward"
          onClicked: clipActions.addToQueue()
        }
        PillButtonStyle {
          id: toolsButton
          objectName: "toolsButton"
          anchors.verticalCenter: parent.verticalCenter
          visible: clipActions.hasTools
          text: "Tools"
          symbol: "wand.and.stars"
          onClicked: row.openTools()
        }
      }
      PillButtonStyle {
        objectName: "pasteButton"
        anchors.right: parent.right
        anchors.verticalCenter: parent.verticalCenter
        prominent: true
        text: "Paste"
        symbol: "return"
        onClicked: clipActions.paste()
      }
    }
  }

  // The menu open now, if any.
  property var toolsMenu: null

  // Built from what the clip, the settings and the AI coordinator say at
  // this moment; a run checks again when its entry is chosen.
  function openTools() {
    if (row.toolsMenu) row.toolsMenu.close()
    const menu = toolsComponent.createObject(row, {run: function(key) { clipActions.runTool(key) }})
    menu.fill(clipActions.toolsMenu())
    row.toolsMenu = menu
    menu.closed.connect(function() {
      // Also called while the whole view goes, when little of it is left.
      if (row && row.toolsMenu === menu) row.toolsMenu = null
      if (typeof menu.destroy === "function") menu.destroy()
    })
    menu.popup(toolsButton, 0, toolsButton.height + 4)
  }

  Component {
    id: toolsComponent
    ToolsMenu { objectName: "toolsMenu" }
  }
}
