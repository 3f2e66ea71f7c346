// The right-hand pane of the browser: the multi-selection pane, the card of
// the selected clip, or "Nothing selected". What the card's controls keep
// between redraws belongs to one clip: a card for another id starts masked,
// on the first paste-as choice, with the tag field closed and empty,
// whatever the pane showed in between.
import QtQuick
import Vandrel

Item {
  id: pane
  required property QtObject appModel

  readonly property var selectedClip: {
    const id = appModel.selection
    if (id === undefined || id === null) return null
    const list = appModel.clips
    for (let i = 0; i < list.length; ++i)
      if (list[i].id === id) return list[i]
    return null
  }
  readonly property bool showsMulti: appModel.multi.length >= 2
  readonly property string shows: showsMulti ? "multi" : selectedClip ? "single" : "nothing"

  // The view-local state and the clip it belongs to.
  property var stateFor: null
  property bool reveal: false
  property string newTag: ""
  property int choice: 0
  property bool addingTag: false

  // The one menu open in the pane, as a component shown at a point.
  property Component menu: null
  property point menuAt
  property real menuAbove: 0
  property bool menuFromRight: false
  function openMenu(component, anchor, fromRight) {
    menuAt = anchor.mapToItem(pane, fromRight ? anchor.width : 0, anchor.height + 4)
    menuAbove = anchor.mapToItem(pane, 0, 0).y - 4
    menuFromRight = fromRight
    menu = component
  }
  function closeMenu() { menu = null }

  function follow(id) {
    closeMenu()
    if (id === stateFor) return
    stateFor = id
    reveal = false
    newTag = ""
    choice = 0
    addingTag = false
  }
  Connections {
    target: pane.appModel
    function onSelectionChanged() { pane.follow(pane.appModel.selection) }
  }
  Component.onCompleted: follow(appModel.selection)

  CardSurface {
    objectName: "multiPane"
    visible: pane.shows === "multi"
    anchors.fill: parent
    MultiSelectionPane {
      anchors.fill: parent
      appModel: pane.appModel
    }
  }

  PreviewCard {
    id: card
    objectName: "previewCard"
    visible: pane.shows === "single"
    anchors.fill: parent
    pane: pane
    appModel: pane.appModel
    clip: pane.shows === "single" ? pane.selectedClip : null
  }

  CardSurface {
    objectName: "nothingSelected"
    visible: pane.shows === "nothing"
    anchors.fill: parent
    Text {
      anchors.centerIn: parent
      text: "Nothing selected"
      font.family: Kit.uiFamily
      font.pixelSize: 13
      color: Surf.secondary
    }
  }

  // Over everything: a press beside the menu closes it.
  Item {
    objectName: "menuLayer"
    anchors.fill: parent
    visible: pane.menu !== null
    z: 10
    MouseArea {
      anchors.fill: parent
      acceptedButtons: Qt.AllButtons
      onPressed: pane.closeMenu()
    }
    Loader {
      sourceComponent: pane.menu
      x: pane.menuFromRight ? pane.menuAt.x - width : pane.menuAt.x
      // Below its control, or above it when the pane has no room below.
      y: pane.menuAt.y + height <= pane.height ? pane.menuAt.y : pane.menuAbove - height
    }
  }
}
