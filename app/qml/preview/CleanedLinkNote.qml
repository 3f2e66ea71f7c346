// Below a link whose trackers were removed: what was removed, that the
// clean link is pasted, and the original on offer.
import QtQuick
import Vandrel

Item {
  id: note
  required property Item pane
  required property QtObject appModel
  property var clip: null
  property var words: ({})

  height: 24
  readonly property color green: Surf.tint("green")

  Rectangle {
    id: badgeBox
    width: badge.implicitWidth + 20
    height: 24
    radius: 12
    color: Surf.alpha(note.green, 0.14)
    Row {
      id: badge
      anchors.centerIn: parent
      spacing: 5
      SymbolIcon { name: "sparkles"; size: 11; color: note.green; anchors.verticalCenter: parent.verticalCenter }
      Text {
        objectName: "cleanedMeta"
        anchors.verticalCenter: parent.verticalCenter
        text: note.words.cleanedMeta || ""
        font.family: Kit.uiFamily
        font.pixelSize: 12
        font.weight: Font.Medium
        color: note.green
      }
    }
  }
  Text {
    x: badgeBox.width + 8
    width: Math.max(0, showOriginal.x - 8 - x)
    anchors.verticalCenter: parent.verticalCenter
    elide: Text.ElideRight
    text: "Pasting the clean link."
    font.family: Kit.uiFamily
    font.pixelSize: 12
    color: Surf.secondary
  }
  Text {
    id: showOriginal
    objectName: "showOriginal"
    anchors.right: parent.right
    anchors.verticalCenter: parent.verticalCenter
    text: "Show original"
    font.family: Kit.uiFamily
    font.pixelSize: 12
    font.weight: Font.DemiBold
    color: Surf.accent
    Accessible.role: Accessible.ButtonMenu
    Accessible.name: text
    Accessible.onPressAction: note.pane.openMenu(menu, showOriginal, true)
    TapHandler { onTapped: note.pane.openMenu(menu, showOriginal, true) }

    Component {
      id: menu
      MenuCard {
        width: 300
        Text {
          objectName: "originalLink"
          x: 8
          width: parent.width - 16
          height: 28
          verticalAlignment: Text.AlignVCenter
          text: note.words.original || ""
          font.family: Kit.uiFamily
          font.pixelSize: 13
          color: Surf.secondary
          elide: Text.ElideMiddle
        }
        MenuDivider {}
        MenuItem {
          objectName: "pasteOriginal"
          title: "Paste original link"
          onAction: {
            const model = note.appModel, id = note.clip.id
            note.pane.closeMenu()
            PreviewActions.pasteOriginal(model, id)
          }
        }
        MenuItem {
          objectName: "copyOriginal"
          title: "Copy original link"
          onAction: {
            const model = note.appModel, id = note.clip.id
            note.pane.closeMenu()
            PreviewActions.copyOriginal(model, id)
          }
        }
      }
    }
  }
}
