// The strip that teaches the keys, and at its end why nothing is saved.
import QtQuick
import Vandrel

Item {
  id: bar
  required property QtObject appModel
  property bool shortForm: false
  readonly property var hints: { appModel.query; appModel.shortcuts; return BrowserWords.hints(appModel, shortForm) }
  readonly property var notice: { appModel.captureBlocked; appModel.paused; return BrowserWords.notice(appModel) }
  implicitHeight: 18
  clip: true

  // The hints give way to the notice: cut, never under it.
  Item {
    width: bar.width - (noticeRow.visible ? noticeRow.width + 16 : 0)
    height: bar.height
    clip: true
    Row {
      objectName: "hints"
      anchors.verticalCenter: parent.verticalCenter
      spacing: 16
      Repeater {
        model: bar.hints
        Row {
          required property var modelData
          spacing: 5
          Kbd { anchors.verticalCenter: parent.verticalCenter; text: modelData.key }
          Text {
            anchors.verticalCenter: parent.verticalCenter
            text: modelData.label
            font.family: Kit.uiFamily
            font.pixelSize: 12
            color: Surf.secondary
          }
        }
      }
    }
  }

  Row {
    id: noticeRow
    objectName: "notice"
    visible: bar.notice !== undefined && bar.notice !== null
    anchors.right: parent.right
    anchors.verticalCenter: parent.verticalCenter
    spacing: 4
    SymbolIcon {
      anchors.verticalCenter: parent.verticalCenter
      name: parent.visible ? bar.notice.symbol : ""
      size: 12
      color: Surf.tint("orange")
    }
    Text {
      objectName: "noticeText"
      anchors.verticalCenter: parent.verticalCenter
      text: parent.visible ? bar.notice.text : ""
      font.family: Kit.uiFamily
      font.pixelSize: 12
      color: Surf.tint("orange")
    }
  }
}
