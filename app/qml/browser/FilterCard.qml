// The filter menu's rows: the kinds, the five source applications with the
// most clips, and "Clear filter" while a filter is on. Each choice assigns
// the whole filter once; the menu stays open but for "Clear filter".
import QtQuick
import Vandrel

MenuCard {
  id: card
  required property QtObject appModel
  width: 250
  readonly property var filter: appModel.filter ?? ({ kinds: [] })
  readonly property var apps: appModel.apps ?? []
  readonly property var kinds: filter.kinds
  readonly property bool filterOn: { appModel.filter; return BrowserWords.filterOn(appModel) }
  // The kinds offered, by their stored number; rich text has no row.
  readonly property var kindRows: [
    { raw: 0, title: "Text", symbol: "text.alignleft" },
    { raw: 5, title: "Link", symbol: "link" },
    { raw: 2, title: "Image", symbol: "photo" },
    { raw: 3, title: "File", symbol: "doc" },
    { raw: 6, title: "Code", symbol: "chevron.left.forwardslash.chevron.right" },
    { raw: 7, title: "JSON", symbol: "curlybraces" },
    { raw: 4, title: "Color", symbol: "eyedropper.halffull" }
  ]

  // The current filter changed by `edit`, assigned once.
  function update(edit) {
    const f = {
      kinds: card.filter.kinds.slice(),
      app: card.filter.app === undefined ? null : card.filter.app,
      pinnedOnly: card.filter.pinnedOnly,
      boardID: card.filter.boardID === undefined ? null : card.filter.boardID,
      tag: card.filter.tag === undefined ? null : card.filter.tag
    }
    edit(f)
    appModel.filter = f
  }

  MenuHeader { t: "Kind" }
  MenuItem {
    objectName: "filterAllKinds"
    title: "All kinds"
    checked: card.kinds.length === 0
    onAction: card.update(function (f) { f.kinds = [] })
  }
  Repeater {
    model: card.kindRows
    MenuItem {
      required property var modelData
      objectName: "filterKind:" + modelData.title
      title: modelData.title
      symbol: modelData.symbol
      checked: card.kinds.indexOf(modelData.raw) >= 0
      onAction: {
        const raw = modelData.raw
        card.update(function (f) {
          const i = f.kinds.indexOf(raw)
          if (i >= 0) f.kinds.splice(i, 1)
          else f.kinds.push(raw)
        })
      }
    }
  }
  MenuDivider { visible: card.apps.length > 0 }
  MenuHeader { visible: card.apps.length > 0; t: "App" }
  MenuItem {
    objectName: "filterAnyApp"
    visible: card.apps.length > 0
    title: "Any app"
    checked: card.filter.app === undefined || card.filter.app === null
    onAction: card.update(function (f) { f.app = null })
  }
  Repeater {
    model: card.apps.slice(0, 5)
    MenuItem {
      required property var modelData
      objectName: "filterApp:" + modelData.bundle
      title: modelData.name
      trailing: String(modelData.count)
      checked: card.filter.app === modelData.bundle
      onAction: {
        const bundle = modelData.bundle
        card.update(function (f) { f.app = card.filter.app === bundle ? null : bundle })
      }
    }
  }
  MenuDivider { visible: card.filterOn }
  MenuItem {
    objectName: "filterClear"
    visible: card.filterOn
    title: "Clear filter"
    symbol: "xmark.circle"
    onAction: {
      card.appModel.filter = {}
      card.appModel.panelMenu = ""
    }
  }
}
