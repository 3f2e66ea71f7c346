// The card laid over the open panel while the model holds a permission
// card: what could not be done and why, on the glass, over a dimmed
// backdrop. "Not now" or a tap on the backdrop puts it away.
import QtQuick
import Qt5Compat.GraphicalEffects
import Vandrel

Item {
  id: view
  required property QtObject appModel
  readonly property var facts: QueueWords.card(appModel.permissionCard)

  Rectangle {
    objectName: "permissionBackdrop"
    anchors.fill: parent
    color: Qt.rgba(0, 0, 0, 0.28)
    MouseArea {
      anchors.fill: parent
      onClicked: view.appModel.permissionCard = null
    }
  }

  Item {
    id: card
    objectName: "permissionCardBox"
    anchors.centerIn: parent
    width: 440
    height: rows.implicitHeight + 52

    VdGlass {
      id: glass
      anchors.fill: parent
      radius: 28
      layer.enabled: true
      layer.effect: DropShadow {
        transparentBorder: true
        color: Qt.rgba(0, 0, 0, 0.18)
        radius: 14
        samples: 29
        verticalOffset: 6
      }
    }
    // A tap on the card is not a tap on the backdrop.
    MouseArea { anchors.fill: parent }

    Column {
      id: rows
      x: 26
      y: 26
      width: parent.width - 52
      spacing: 12

      SymbolIcon {
        objectName: "permissionSymbol"
        anchors.horizontalCenter: parent.horizontalCenter
        name: view.facts ? view.facts.symbol : ""
        size: 34
        color: Surf.accent
      }
      Text {
        objectName: "permissionTitle"
        width: parent.width
        text: view.facts ? view.facts.title : ""
        font.family: Kit.uiFamily
        font.pixelSize: 20
        font.weight: Font.Bold
        color: Surf.primary
        horizontalAlignment: Text.AlignHCenter
        wrapMode: Text.Wrap
      }
      Text {
        objectName: "permissionText"
        visible: text.length > 0
        width: parent.width
        text: view.facts ? view.facts.text : ""
        font.family: Kit.uiFamily
        font.pixelSize: 14
        color: Surf.secondary
        horizontalAlignment: Text.AlignHCenter
        wrapMode: Text.Wrap
      }
      Row {
        anchors.horizontalCenter: parent.horizontalCenter
        spacing: 10
        PillButtonStyle {
          objectName: "notNowButton"
          text: "Not now"
          onClicked: view.appModel.permissionCard = null
        }
      }
      Text {
        objectName: "permissionClosesLine"
        visible: text.length > 0
        width: parent.width
        text: view.facts ? view.facts.closesLine : ""
        font.family: Kit.uiFamily
        font.pixelSize: 12
        color: Surf.secondary
        horizontalAlignment: Text.AlignHCenter
        wrapMode: Text.Wrap
      }
    }
  }
}
