// One row of a menu card: check column, optional symbol, title, then the
// trailing text and chevron at the right. White on the accent while the
// pointer is over it; the whole row takes the click. A file that also
// imports QtQuick.Controls imports Vandrel after it: the later import's
// MenuItem is the one used.
import QtQuick
import Vandrel

Item {
  id: row
  property string title
  property string symbol: ""
  property string trailing: ""
  property string chevron: ""
  property bool checked: false
  property bool indent: false
  // A row that destroys something reads in red.
  property bool destructive: false
  signal action()

  readonly property bool hover: hoverHandler.hovered
  readonly property color ink: hover ? "white" : destructive ? Surf.tint("red") : Surf.primary
  readonly property color dim: hover ? Qt.rgba(1, 1, 1, 0.85) : Surf.secondary

  width: parent ? parent.width : 240
  height: 28
  Accessible.role: Accessible.MenuItem
  Accessible.name: checked ? title + ", selected" : title
  Accessible.onPressAction: row.action()

  Rectangle {
    anchors.fill: parent
    radius: 10
    color: row.hover ? Surf.accent : "transparent"
  }
  HoverHandler { id: hoverHandler }
  TapHandler { onTapped: row.action() }

  Row {
    id: parts
    x: 8
    width: parent.width - 16
    height: parent.height
    spacing: 8

    SymbolIcon {
      objectName: "check"
      width: 14
      height: parent.height
      name: "checkmark"
      size: 11
      color: row.ink
      opacity: row.checked ? 1 : 0
    }
    SymbolIcon {
      width: 20
      height: parent.height
      visible: row.symbol !== "" || row.indent
      name: row.symbol
      size: 13
      color: row.ink
    }
    Text {
      objectName: "title"
      height: parent.height
      width: Math.max(0, parts.width - x - trailingParts.width - 8)
      text: row.title
      elide: Text.ElideRight
      maximumLineCount: 1
      verticalAlignment: Text.AlignVCenter
      font.family: Kit.uiFamily
      font.pixelSize: 14
      color: row.ink
    }
  }
  Row {
    id: trailingParts
    anchors.right: parent.right
    anchors.rightMargin: 8
    height: parent.height
    spacing: 8
    Text {
      visible: row.trailing !== ""
      height: parent.height
      text: row.trailing
      verticalAlignment: Text.AlignVCenter
      font.family: Kit.uiFamily
      font.pixelSize: 13
      color: row.dim
    }
    SymbolIcon {
      visible: row.chevron !== ""
      height: parent.height
      name: row.chevron
      size: 11
      color: row.dim
    }
  }
}
