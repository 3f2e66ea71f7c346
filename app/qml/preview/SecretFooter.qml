// Below a secret: how long it stays, and for a stored one the offer to keep
// it. It follows the clip's expiry, so a kept secret says so.
import QtQuick
import Vandrel

Rectangle {
  id: box
  required property QtObject appModel
  property var clip: null
  property var footer: ({})

  height: Math.max(keep.visible ? keep.height : 0, line.implicitHeight) + 24
  radius: 16
  color: Surf.well

  Item {
    x: 12
    width: parent.width - 24
    height: parent.height
    SymbolIcon {
      id: symbol
      anchors.verticalCenter: parent.verticalCenter
      objectName: "footerSymbol"
      name: box.footer.symbol || ""
      size: 13
      font.weight: Font.DemiBold
      color: box.footer.oneTimeCode ? Surf.accent : Surf.secondary
    }
    Text {
      id: line
      objectName: "footerText"
      x: symbol.width + 10
      width: (keep.visible ? keep.x - 10 : parent.width) - x
      anchors.verticalCenter: parent.verticalCenter
      text: box.footer.text || ""
      font.family: Kit.uiFamily
      font.pixelSize: 13
      color: box.footer.oneTimeCode ? Surf.primary : Surf.secondary
      elide: Text.ElideRight
    }
    PillButtonStyle {
      id: keep
      objectName: "keepButton"
      anchors.right: parent.right
      anchors.verticalCenter: parent.verticalCenter
      visible: !!box.footer.keep
      text: "Keep"
      symbol: "checkmark"
      onClicked: PreviewActions.keep(box.appModel, box.clip.id)
    }
  }
}
