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
          objectName: "rowCopy"
          anchors.verticalCenter: parent.verticalCenter
          text: "Copy"
          symbol: "doc.on.doc"
          onClicked: clipActions.copy()
        }
        PillButtonStyle {
          objectName: "rowQueue"
          anchors.verticalCenter: parent.verticalCenter
          visible: clipActions.canQueue
          text: "Add to queue"
          symbol: "text.line.first.and.arrowtriangle.forward"
          onClicked: clipActions.addToQueue()
        }
        PillButtonStyle {
          id: toolsButton
          objectName: "rowTools"
          anchors.verticalCenter: parent.verticalCenter
          visible: clipActions.hasTools
          text: "Tools"
          symbol: "wand.and.stars"
          onClicked: row.openTools()
        }
      }
      PillButtonStyle {
        objectName: "rowPaste"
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
    const menu = toolsComponent.createObject(row, {run: function(key) { clipActions.runTool(key) },
                                                   bounds: row.shownArea()})
    menu.fill(clipActions.toolsMenu())
    row.toolsMenu = menu
    menu.closed.connect(function() {
      // Also called while the whole view goes, when little of it is left.
      if (row && row.toolsMenu === menu) row.toolsMenu = null
      if (typeof menu.destroy === "function") menu.destroy()
    })
    // Below the button, or above it when the panel ends first, as it does
    // under the card's last row.
    const area = menu.bounds
    const below = toolsButton.mapToItem(area, 0, toolsButton.height + 4).y
    const room = area.height - 8 - below
    menu.popup(toolsButton, 0, room >= menu.fullHeight ? toolsButton.height + 4 : -menu.fullHeight - 4)
  }

  // The part of the window on show: the panel's main view, else the whole
  // window.
  function shownArea() {
    for (let p = row.parent; p; p = p.parent)
      if (p.objectName === "mainView") return p
    return row.Window.contentItem
  }

  Component {
    id: toolsComponent
    ToolsMenu { objectName: "toolsMenu" }
  }
}
