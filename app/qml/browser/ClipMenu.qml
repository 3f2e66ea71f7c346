// The context menu of a clip row: a card of the panel's own where the
// secondary click was, kept inside the panel's surface, over a backdrop
// that takes every click and closes it. "Add to Board" opens the boards
// beside it. What the menu acts on and does is the model's ClipMenu.
import QtQuick
import Vandrel

Item {
  id: overlay
  required property QtObject appModel
  readonly property QtObject menu: appModel.clipMenu ?? null
  readonly property bool stored: !!menu && menu.stored
  // Where the click was, in this item.
  property point at: Qt.point(0, 0)
  property bool boardsOpen: false
  visible: !!menu && menu.open

  function openAt(position, point) {
    at = point
    boardsOpen = false
    menu.openAt(position)
  }

  MouseArea {
    objectName: "clipMenuBackdrop"
    anchors.fill: parent
    enabled: overlay.visible
    acceptedButtons: Qt.AllButtons
    hoverEnabled: true
    onClicked: overlay.menu.close()
  }

  // Clicks on a card, a dimmed row's too, stay on it.
  component CardBed: MouseArea {
    required property Item over
    x: over.x
    y: over.y
    width: over.width
    height: over.height
    visible: over.visible
    acceptedButtons: Qt.AllButtons
  }
  CardBed { over: card }
  CardBed { over: boards }

  component Entry: MenuItem {
    // Rows of the card close the boards unless they are the boards' row.
    property bool opensBoards: false
    opacity: enabled ? 1 : 0.4
    onHoverChanged: if (hover) overlay.boardsOpen = opensBoards
  }

  MenuCard {
    id: card
    objectName: "clipMenuCard"
    width: 230
    x: Math.max(8, Math.min(overlay.at.x, overlay.width - width - 8))
    y: Math.max(8, Math.min(overlay.at.y, overlay.height - height - 8))

    Entry { objectName: "menuPaste"; title: "Paste"; onAction: overlay.menu.paste() }
    Entry { objectName: "menuPastePlain"; title: "Paste as plain text"; onAction: overlay.menu.pastePlain() }
    Entry { objectName: "menuCopy"; title: "Copy"; onAction: overlay.menu.copy() }
    MenuDivider {}
    Entry {
      objectName: "menuPin"
      title: !!overlay.menu && overlay.menu.pinned ? "Unpin" : "Pin"
      enabled: overlay.stored
      onAction: overlay.menu.togglePin()
    }
    Entry {
      objectName: "menuQueue"
      title: "Add to Queue"
      enabled: overlay.stored
      onAction: overlay.menu.enqueue()
    }
    Entry {
      id: boardsRow
      objectName: "menuBoards"
      title: "Add to Board"
      chevron: "chevron.right"
      enabled: overlay.stored
      opensBoards: true
      onAction: overlay.boardsOpen = true
    }
    Entry {
      objectName: "menuOriginal"
      visible: !!overlay.menu && overlay.menu.hasOriginal
      title: "Paste Original Link"
      onAction: overlay.menu.pasteOriginal()
    }
    MenuDivider {}
    Entry { objectName: "menuDelete"; title: "Delete"; destructive: true; onAction: overlay.menu.remove() }
  }

  MenuCard {
    id: boards
    objectName: "clipMenuBoards"
    visible: overlay.boardsOpen && overlay.stored
    width: 220
    maxHeight: overlay.height - 16
    // Beside the card, on whichever side has room; its first row level
    // with the boards' row.
    x: card.x + card.width + width - 6 <= overlay.width ? card.x + card.width - 6 : card.x - width + 6
    y: Math.max(8, Math.min(card.y + boardsRow.y, overlay.height - height - 8))

    Repeater {
      model: overlay.appModel.boards
      MenuItem {
        required property var modelData
        objectName: "menuBoard:" + modelData.name
        title: modelData.name
        onAction: overlay.menu.addToBoard(modelData.id)
      }
    }
    MenuDivider {}
    MenuItem { objectName: "menuNewBoard"; title: "New Board\u2026"; onAction: overlay.menu.newBoard() }
  }
}
