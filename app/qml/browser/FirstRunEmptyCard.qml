// The welcome card while the history has never held a clip: what to do,
// and a sentence to try it on.
import QtQuick
import Vandrel

Item {
  id: card
  required property QtObject appModel

  // The face alone carries the shadow, so the texts are not drawn through
  // the effect's layer.
  CardSurface {
    objectName: "firstRunFace"
    anchors.fill: parent
  }

  Column {
    anchors.centerIn: parent
    spacing: 10

    SymbolIcon {
      anchors.horizontalCenter: parent.horizontalCenter
      name: "doc.on.clipboard"
      size: 54
      color: Surf.accent
    }
    Text {
      objectName: "firstRunTitle"
      anchors.horizontalCenter: parent.horizontalCenter
      topPadding: 8
      text: "Nothing copied yet"
      font.family: Kit.uiFamily
      font.pixelSize: 26
      font.bold: true
      color: Surf.primary
    }
    Text {
      objectName: "firstRunExplanation"
      anchors.horizontalCenter: parent.horizontalCenter
      width: 480
      text: { card.appModel.shortcuts; return BrowserWords.firstRunExplanation(card.appModel) }
      font.family: Kit.uiFamily
      font.pixelSize: 15
      color: Surf.secondary
      horizontalAlignment: Text.AlignHCenter
      wrapMode: Text.Wrap
    }
    Item {
      anchors.horizontalCenter: parent.horizontalCenter
      width: tryIt.width
      height: tryIt.height + 8
      Rectangle {
        id: tryIt
        objectName: "tryIt"
        y: 8
        width: tryRow.implicitWidth + 32
        height: tryRow.implicitHeight + 24
        radius: 16
        color: Surf.alpha(Surf.primary, 0.06 / Surf.primary.a)
        Row {
          id: tryRow
          x: 16
          anchors.verticalCenter: parent.verticalCenter
          spacing: 12
          SymbolIcon {
            anchors.verticalCenter: parent.verticalCenter
            name: "hand.point.up.left"
            size: 18
            color: Surf.accent
          }
          Column {
            anchors.verticalCenter: parent.verticalCenter
            spacing: 1
            Text {
              text: "Try it"
              font.family: Kit.uiFamily
              font.pixelSize: 12
              font.weight: Font.DemiBold
              color: Surf.secondary
            }
            TextEdit {
              objectName: "tryItSentence"
              text: BrowserWords.tryItSentence()
              readOnly: true
              selectByMouse: true
              font.family: Kit.uiFamily
              font.pixelSize: 16
              font.weight: Font.Medium
              color: Surf.primary
              selectionColor: Surf.alpha(Surf.accent, 0.5)
            }
          }
          Item { width: 20; height: 1 }
          Kbd { anchors.verticalCenter: parent.verticalCenter; text: BrowserWords.key("cmd") }
          Kbd { anchors.verticalCenter: parent.verticalCenter; text: "C" }
        }
      }
    }
  }
}
