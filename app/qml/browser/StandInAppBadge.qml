// The source application's badge: the kit's AppBadge until it lands.
import QtQuick

Rectangle {
  property string bundle: ""
  property string name: ""
  property real size: 16
  width: size
  height: size
  radius: 0.24 * size
  color: BrowserPalette.tint(BrowserPalette.secondary, 0.22)
  Text {
    anchors.centerIn: parent
    font.pixelSize: 0.58 * parent.size
    font.weight: Font.DemiBold
    color: BrowserPalette.secondary
    text: {
      if (parent.name.length > 0) return parent.name.charAt(0).toUpperCase()
      var parts = parent.bundle.split(".").filter(function (p) { return p.length > 0 })
      return parts.length > 0 ? parts[parts.length - 1].charAt(0).toUpperCase() : "?"
    }
  }
}
