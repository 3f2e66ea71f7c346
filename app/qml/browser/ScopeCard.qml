// The scope menu's rows: recent and pinned, the boards and a new one, the
// snippets, the tags (folded unless the model says open) and the queue.
// Every choice but "Tags" closes the menu.
import QtQuick
import Vandrel

MenuCard {
  id: card
  required property QtObject appModel
  width: 270
  readonly property var scope: appModel.scope
  // Read from the store whenever the model publishes a change while the
  // card shows, so new tags appear at once.
  readonly property var tags: {
    appModel.clips; appModel.boards; appModel.totalCount; appModel.queue
    return visible ? appModel.allTags() : []
  }

  function choose(s) {
    appModel.scope = s
    appModel.panelMenu = ""
  }
  function closeThen(s) {
    appModel.panelMenu = ""
    appModel.scope = s
  }

  MenuItem {
    objectName: "scopeRecent"
    title: "Recent"
    symbol: "clock"
    checked: card.scope.kind === "recent"
    onAction: card.choose({ kind: "recent" })
  }
  MenuItem {
    objectName: "scopePinned"
    title: "Pinned"
    symbol: "pin"
    checked: card.scope.kind === "pinned"
    onAction: card.choose({ kind: "pinned" })
  }
  MenuDivider {}
  MenuHeader {
    objectName: "scopeBoardsHeader"
    visible: card.appModel.boards.length > 0
    t: "Boards"
  }
  Repeater {
    model: card.appModel.boards
    MenuItem {
      required property var modelData
      objectName: "scopeBoard:" + modelData.name
      title: modelData.name
      symbol: "rectangle.stack"
      trailing: String(modelData.count)
      checked: card.scope.kind === "board" && card.scope.boardID === modelData.id
      onAction: card.choose({ kind: "board", boardID: modelData.id })
    }
  }
  MenuItem {
    objectName: "scopeNewBoard"
    title: "New board\u2026"
    symbol: "plus"
    onAction: {
      // Closed first: the prompt comes over a panel without a menu.
      card.appModel.panelMenu = ""
      card.appModel.askNewBoard()
    }
  }
  MenuDivider {}
  MenuItem {
    objectName: "scopeSnippets"
    title: "Snippets"
    symbol: "text.append"
    trailing: String(card.appModel.snippets.length)
    checked: card.scope.kind === "snippets"
    onAction: card.closeThen({ kind: "snippets" })
  }
  MenuItem {
    objectName: "scopeTags"
    visible: card.tags.length > 0
    title: "Tags"
    symbol: "number"
    chevron: card.appModel.tagsOpen ? "chevron.down" : "chevron.right"
    onAction: card.appModel.tagsOpen = !card.appModel.tagsOpen
  }
  Repeater {
    model: card.appModel.tagsOpen ? card.tags : []
    MenuItem {
      required property string modelData
      objectName: "scopeTag:" + modelData
      title: "#" + modelData
      indent: true
      checked: card.scope.kind === "tag" && card.scope.tag === modelData
      onAction: card.closeThen({ kind: "tag", tag: modelData })
    }
  }
  MenuItem {
    objectName: "scopeQueue"
    title: "Queue"
    symbol: "text.line.first.and.arrowtriangle.forward"
    trailing: card.appModel.queue.length > 0 ? String(card.appModel.queue.length) : ""
    checked: card.scope.kind === "queue"
    onAction: card.closeThen({ kind: "queue" })
  }
}
