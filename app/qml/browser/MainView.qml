// The open panel's content: the header, the list with the pane its scope
// chooses (or the first-run card), the hint bar, and over them the
// permission card, the drop-down menu, the ask card and the toast, then the
// diff sheet, a clip's menu and the prompt. It keeps the keyboard focus in
// the search field.
import QtQuick
import Vandrel

Item {
  id: view
  objectName: "mainView"
  required property QtObject panelState
  required property QtObject appModel
  // The AI coordinator's question on show, once that coordinator exists.
  property var askState: null

  readonly property bool notched: panelState.notchWidth > 0
  readonly property real band: panelState.bandHeight
  readonly property bool firstRunEmpty: {
    appModel.totalCount; appModel.scope; appModel.query; appModel.filter
    return BrowserWords.firstRunEmpty(appModel)
  }
  readonly property string scopeKind: appModel.scope.kind
  readonly property bool searchFocused: header.field.activeFocus
  property alias list: clipList

  PanelHeader {
    id: header
    objectName: "header"
    appModel: view.appModel
    x: 22
    y: view.notched ? view.band + 12 : 14
    width: view.width - 44
  }

  Item {
    id: body
    objectName: "body"
    x: 22
    y: header.y + header.height + 26
    width: view.width - 44
    height: hintBar.y - 8 - y

    FirstRunEmptyCard {
      objectName: "firstRunCard"
      visible: view.firstRunEmpty
      anchors.fill: parent
      appModel: view.appModel
    }

    ClipList {
      id: clipList
      objectName: "clipColumn"
      visible: !view.firstRunEmpty
      width: 372
      height: parent.height
      appModel: view.appModel
      onMenuAsked: function (position, at) { clipMenu.openAt(position, clipMenu.mapFromItem(null, at)) }
    }

    Item {
      id: pane
      objectName: "rightPane"
      visible: !view.firstRunEmpty
      x: 372 + 14
      width: parent.width - x
      height: parent.height
      PreviewPane {
        objectName: "previewPane"
        visible: view.scopeKind !== "snippets" && view.scopeKind !== "queue"
        anchors.fill: parent
        appModel: view.appModel
      }
      Loader {
        anchors.fill: parent
        active: view.scopeKind === "queue"
        sourceComponent: QueuePane { objectName: "queuePane"; appModel: view.appModel }
      }
      Loader {
        anchors.fill: parent
        active: view.scopeKind === "snippets"
        sourceComponent: SnippetEditor { objectName: "snippetEditor"; appModel: view.appModel }
      }
    }
  }

  HintBar {
    id: hintBar
    objectName: "hintBar"
    appModel: view.appModel
    shortForm: view.firstRunEmpty
    x: 28
    width: view.width - 56
    y: view.height - 16 - height
  }

  // The overlays, back to front.
  Loader {
    anchors.fill: parent
    active: view.appModel.permissionCard !== undefined && view.appModel.permissionCard !== null
    sourceComponent: PermissionCardView { objectName: "permissionCard"; appModel: view.appModel }
  }
  MenuOverlay {
    objectName: "menuOverlay"
    anchors.fill: parent
    appModel: view.appModel
    notched: view.notched
    band: view.band
  }
  PanePlaceholder {
    objectName: "askCard"
    visible: view.askState !== null
    anchors.horizontalCenter: parent.horizontalCenter
    y: view.notched ? view.band + 66 : 68
    width: view.width - 56
    height: 200
  }
  ToastView {
    objectName: "toast"
    visible: !!view.appModel.toast
    toast: view.appModel.toast
    appModel: view.appModel
    anchors.horizontalCenter: parent.horizontalCenter
    y: view.height - 56 - height
  }

  DiffPresenter {
    objectName: "diffPresenter"
    anchors.fill: parent
    appModel: view.appModel
  }

  // What were windows of their own elsewhere, over everything: a clip's
  // menu, then the prompt.
  ClipMenu {
    id: clipMenu
    objectName: "clipMenu"
    anchors.fill: parent
    appModel: view.appModel
  }
  PromptCard {
    objectName: "prompt"
    anchors.fill: parent
    prompt: view.panelState.prompt ?? null
    onClosed: header.field.forceActiveFocus()
  }

  // A query edited clears the answer on show; every assignment of the
  // query, scope or filter shows its list at once.
  Connections {
    target: view.appModel
    function onQueryChanged() { view.askState = null; view.appModel.reload() }
    function onScopeChanged() { view.appModel.reload() }
    function onFilterChanged() { view.appModel.reload() }
  }
  Connections {
    target: view.panelState
    function onFocusTickChanged() { header.field.forceActiveFocus() }
  }
  onSearchFocusedChanged: appModel.searchFocused = searchFocused
  Component.onCompleted: {
    header.field.forceActiveFocus()
    appModel.searchFocused = true
  }
}
