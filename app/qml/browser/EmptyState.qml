// Why the list is empty, in words that fit the search and the scope.
import QtQuick
import Vandrel

Column {
  id: empty
  required property QtObject appModel
  readonly property var words: {
    appModel.query; appModel.scope; appModel.shortcuts
    return BrowserWords.emptyState(appModel)
  }
  spacing: 8

  SymbolIcon {
    anchors.horizontalCenter: parent.horizontalCenter
    name: empty.appModel.query.length === 0 ? "doc.on.clipboard" : "magnifyingglass"
    size: 30
  }
  Text {
    objectName: "emptyTitle"
    anchors.horizontalCenter: parent.horizontalCenter
    text: empty.words.title
    font.family: Kit.uiFamily
    font.pixelSize: 16
    font.weight: Font.DemiBold
    color: Surf.primary
  }
  Text {
    objectName: "emptySub"
    width: parent.width
    text: empty.words.sub
    font.family: Kit.uiFamily
    font.pixelSize: 13
    color: Surf.secondary
    horizontalAlignment: Text.AlignHCenter
    wrapMode: Text.Wrap
  }
}
