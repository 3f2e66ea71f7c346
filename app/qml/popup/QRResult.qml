// A QR code's payload under the notch: what it says, and the two buttons.
// A link is opened only by the user's click, and only a web or mail link.
import QtQuick
import Vandrel

Item {
  id: result
  required property PopupCard card
  required property real topInset
  property QtObject panelState

  // Padded by topInset above and 16 below, and centred in the card.
  Column {
    id: column
    x: 24
    y: result.topInset + Math.max(0, (result.height - result.topInset - 16 - height) / 2)
    width: result.width - 48
    spacing: 12

    Row {
      width: parent.width
      height: 44
      spacing: 12
      Rectangle {
        objectName: "qrBadge"
        anchors.verticalCenter: parent.verticalCenter
        width: 38
        height: 38
        radius: 11
        color: Surf.alpha(Surf.primary, 0.1 / Surf.primary.a)
        SymbolIcon {
          anchors.centerIn: parent
          name: "qrcode.viewfinder"
          size: 17
          font.weight: Font.DemiBold
          color: Surf.primary
        }
      }
      Column {
        anchors.verticalCenter: parent.verticalCenter
        width: parent.width - 38 - 12
        spacing: 2
        Text {
          objectName: "qrHeading"
          text: result.card.qrHeading
          font.family: Kit.uiFamily
          font.pixelSize: 12
          font.weight: Font.DemiBold
          color: Surf.secondary
          textFormat: Text.PlainText
        }
        TextMetrics { id: beforeWidth; font: before.font; text: before.text }
        TextMetrics { id: hostWidth; font: host.font; text: host.text }
        // The payload on one line: what stands before the host and the
        // rest in the secondary style, the host in bold.
        Row {
          objectName: "qrShown"
          width: parent.width
          Text {
            id: before
            objectName: "qrBefore"
            text: result.card.qrBefore
            width: result.card.qrHost === "" ? parent.width : Math.min(beforeWidth.advanceWidth + 1, parent.width / 3)
            elide: result.card.qrHost === "" ? Text.ElideMiddle : Text.ElideLeft
            font.family: Kit.uiFamily
            font.pixelSize: 16
            color: result.card.qrHost === "" ? Surf.primary : Surf.secondary
            textFormat: Text.PlainText
            maximumLineCount: 1
          }
          Text {
            id: host
            objectName: "qrHost"
            visible: text !== ""
            text: result.card.qrHost
            width: Math.min(hostWidth.advanceWidth + 1, parent.width - before.width)
            elide: Text.ElideRight
            font.family: Kit.uiFamily
            font.pixelSize: 16
            font.weight: Font.Bold
            color: Surf.primary
            textFormat: Text.PlainText
            maximumLineCount: 1
          }
          Text {
            objectName: "qrAfter"
            visible: text !== ""
            text: result.card.qrAfter
            width: Math.max(0, parent.width - before.width - host.width)
            elide: Text.ElideMiddle
            font.family: Kit.uiFamily
            font.pixelSize: 16
            color: Surf.secondary
            textFormat: Text.PlainText
            maximumLineCount: 1
          }
        }
      }
    }

    Row {
      spacing: 10
      height: 40
      PBtn {
        objectName: "openButton"
        anchors.verticalCenter: parent.verticalCenter
        visible: result.card.qrOpenable
        title: "Open in browser"
        symbol: "safari"
        primary: true
        onClicked: result.panelState.qrAct(true)
      }
      PBtn {
        objectName: "copyButton"
        anchors.verticalCenter: parent.verticalCenter
        title: result.card.qrCopyTitle
        onClicked: result.panelState.qrAct(false)
      }
      Text {
        objectName: "qrNote"
        anchors.verticalCenter: parent.verticalCenter
        visible: result.card.qrLink
        leftPadding: 8
        text: "Vandrel never opens a link on its own."
        font.family: Kit.uiFamily
        font.pixelSize: 12
        color: Surf.secondary
        textFormat: Text.PlainText
      }
    }
  }
}
