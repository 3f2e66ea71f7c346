// The pop-up card under the notch: what was just copied, with the
// shortcut that opens the panel; or a QR code's payload. A click on the
// copied card closes it, and the pointer resting on it keeps it.
import QtQuick
import Qt5Compat.GraphicalEffects
import Vandrel

Item {
  id: view
  required property QtObject panelState
  required property QtObject appModel

  readonly property real topInset: panelState.notchWidth > 0 ? panelState.bandHeight + 12 : 12

  PopupCard {
    id: card
    panelState: view.panelState
  }

  QRResult {
    anchors.fill: parent
    visible: view.panelState.hasQR
    card: card
    topInset: view.topInset
    panelState: view.panelState
  }

  Item {
    id: clipCard
    objectName: "clipCard"
    anchors.fill: parent
    visible: !view.panelState.hasQR

    Accessible.role: Accessible.Button
    Accessible.name: card.hasClip ? card.caption + ", " + card.mainLine : ""
    Accessible.description: "Closes the pop-up"
    Accessible.onPressAction: view.panelState.dismissPopup()

    MouseArea {
      objectName: "cardArea"
      anchors.fill: parent
      hoverEnabled: true
      enabled: clipCard.visible
      onClicked: view.panelState.dismissPopup()
      onContainsMouseChanged: view.panelState.popupHover(containsMouse)
    }

    Item {
      id: row
      x: 22
      y: view.topInset
      width: parent.width - 44
      height: parent.height - view.topInset - 14
      visible: card.hasClip

      Item {
        id: picture
        objectName: "popupPicture"
        width: 44
        height: 44
        anchors.verticalCenter: parent.verticalCenter
        Image {
          id: thumb
          anchors.fill: parent
          visible: false
          source: card.picture
          sourceSize: Qt.size(88, 88)
          fillMode: Image.PreserveAspectCrop
          cache: true
          asynchronous: false
        }
        OpacityMask {
          objectName: "popupThumbnail"
          anchors.fill: parent
          visible: card.picture !== "" && thumb.status === Image.Ready
          source: thumb
          maskSource: Rectangle { width: 44; height: 44; radius: 10; visible: false }
        }
        KindIcon {
          objectName: "popupKindIcon"
          visible: card.picture === "" || thumb.status !== Image.Ready
          clip: card.iconClip
          size: 44
        }
      }

      Column {
        id: texts
        anchors.left: picture.right
        anchors.leftMargin: 12
        anchors.right: shortcut.left
        anchors.rightMargin: 12 + 8 + 12
        anchors.verticalCenter: parent.verticalCenter
        spacing: 2
        Text {
          objectName: "popupCaption"
          width: parent.width
          text: card.caption
          font.family: Kit.uiFamily
          font.pixelSize: 13
          font.weight: Font.DemiBold
          color: Surf.secondary
          elide: Text.ElideRight
          maximumLineCount: 1
          textFormat: Text.PlainText
        }
        Text {
          objectName: "popupMain"
          width: parent.width
          text: card.mainLine
          font.family: Kit.uiFamily
          font.pixelSize: 15
          font.weight: Font.DemiBold
          color: Surf.primary
          elide: Text.ElideRight
          maximumLineCount: 1
          textFormat: Text.PlainText
        }
        Text {
          objectName: "popupTracking"
          visible: card.trackingLine !== ""
          width: parent.width
          text: card.trackingLine
          font.family: Kit.uiFamily
          font.pixelSize: 12
          color: Surf.secondary
          elide: Text.ElideRight
          maximumLineCount: 1
          textFormat: Text.PlainText
        }
      }

      Column {
        id: shortcut
        anchors.right: parent.right
        anchors.verticalCenter: parent.verticalCenter
        spacing: 2
        Text {
          objectName: "popupShortcut"
          anchors.horizontalCenter: parent.horizontalCenter
          text: view.appModel ? (view.appModel.shortcuts["window"] || "") : ""
          font.family: Kit.uiFamily
          font.pixelSize: 14
          font.weight: Font.DemiBold
          color: Surf.alpha(Surf.primary, 0.8)
          textFormat: Text.PlainText
        }
        Text {
          anchors.horizontalCenter: parent.horizontalCenter
          text: "open"
          font.family: Kit.uiFamily
          font.pixelSize: 12
          color: Surf.secondary
          textFormat: Text.PlainText
        }
      }
    }
  }
}
