// One clip of the list: its picture, a one-line title that never shows a
// secret, the source and age, and the marks at its end. The list attaches
// the click; the texts come worked out from ClipListModel.
import QtQuick
import Vandrel
import Qt5Compat.GraphicalEffects

Rectangle {
  id: row
  required property int index
  required property string title
  required property bool selected
  required property string visual
  required property color swatch
  required property string thumbnail
  required property int kind
  required property bool secret
  required property string meta
  required property string sourceApp
  required property string sourceName
  required property string sourceLine
  required property bool cleanedLink
  required property bool pinned
  required property string countdown
  required property string badge
  required property int pasteNumber
  required property string accessibleName

  implicitHeight: 46
  radius: 12
  color: selected ? Surf.alpha(Surf.accent, 0.22) : "transparent"
  border.width: 1
  border.color: selected ? Surf.alpha(Surf.accent, 0.60) : "transparent"

  Accessible.role: Accessible.ListItem
  Accessible.name: accessibleName
  Accessible.selected: selected
  Accessible.selectable: true

  Row {
    id: lead
    x: 8
    anchors.verticalCenter: parent.verticalCenter
    spacing: 10

    Text {
      visible: row.pasteNumber > 0
      width: 18
      anchors.verticalCenter: parent.verticalCenter
      horizontalAlignment: Text.AlignHCenter
      text: row.pasteNumber
      font.family: Kit.uiFamily
      font.pixelSize: 13
      font.bold: true
      color: Surf.secondary
    }

    Item {
      objectName: "visual"
      width: 36
      height: 36
      Rectangle {
        anchors.fill: parent
        visible: row.visual === "swatch"
        radius: 11
        color: row.swatch
      }
      Image {
        id: thumb
        anchors.fill: parent
        visible: false
        source: row.visual === "thumbnail" ? row.thumbnail : ""
        sourceSize: Qt.size(36, 36)
        fillMode: Image.PreserveAspectCrop
        cache: false
        asynchronous: false
      }
      OpacityMask {
        objectName: "thumbnail"
        anchors.fill: parent
        visible: row.visual === "thumbnail" && thumb.status === Image.Ready
        source: thumb
        maskSource: mask
      }
      Rectangle {
        id: mask
        width: 36
        height: 36
        radius: 11
        visible: false
      }
      KindIcon {
        visible: row.visual === "icon" || (row.visual === "thumbnail" && thumb.status !== Image.Ready)
        clip: ({ kind: row.kind, secret: row.secret, meta: row.meta })
        size: 36
      }
    }
  }

  Column {
    id: texts
    anchors.left: lead.right
    anchors.leftMargin: 10
    anchors.right: trail.left
    anchors.rightMargin: 4
    anchors.verticalCenter: parent.verticalCenter
    spacing: 1
    Text {
      objectName: "rowTitle"
      width: parent.width
      text: row.title
      font.family: Kit.uiFamily
      font.pixelSize: 15
      font.weight: Font.DemiBold
      color: Surf.primary
      elide: Text.ElideRight
      maximumLineCount: 1
      textFormat: Text.PlainText
      horizontalAlignment: Text.AlignLeft
    }
    Row {
      width: parent.width
      spacing: 5
      AppBadge {
        anchors.verticalCenter: parent.verticalCenter
        bundle: row.sourceApp.length > 0 ? row.sourceApp : undefined
        name: row.sourceName.length > 0 ? row.sourceName : undefined
        size: 16
      }
      Text {
        id: source
        anchors.verticalCenter: parent.verticalCenter
        width: Math.min(implicitWidth, parent.width - 16 - 5 - (row.cleanedLink ? 15 : 0))
        text: row.sourceLine
        font.family: Kit.uiFamily
        font.pixelSize: 12
        color: Surf.secondary
        elide: Text.ElideRight
        maximumLineCount: 1
        textFormat: Text.PlainText
      }
      SymbolIcon {
        objectName: "cleanedMark"
        visible: row.cleanedLink
        anchors.verticalCenter: parent.verticalCenter
        name: "sparkles"
        size: 10
      }
    }
  }

  Row {
    id: trail
    anchors.right: parent.right
    anchors.rightMargin: 8
    anchors.verticalCenter: parent.verticalCenter
    spacing: 10
    SymbolIcon {
      objectName: "pinMark"
      visible: row.pinned
      anchors.verticalCenter: parent.verticalCenter
      name: "pin.fill"
      size: 11
      color: Surf.accent
      Accessible.ignored: false
      Accessible.name: "Pinned"
    }
    Text {
      objectName: "countdown"
      visible: row.countdown.length > 0
      anchors.verticalCenter: parent.verticalCenter
      text: row.countdown
      font.family: Kit.monoFamily
      font.pixelSize: 11
      color: Surf.secondary
    }
    Kbd {
      objectName: "badge"
      visible: row.badge.length > 0
      anchors.verticalCenter: parent.verticalCenter
      text: row.badge
    }
  }
}
