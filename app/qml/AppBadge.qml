// A clip's source application: its icon, or its letter on a faint square.
import QtQuick
import Vandrel

Item {
  id: badge
  property var bundle
  property var name
  property real size: 16

  // Looked up each time the badge is made, so an application installed
  // since shows its icon at the next redraw.
  readonly property bool hasIcon: Kit.hasAppIcon(bundle)

  width: size
  height: size
  Accessible.ignored: true

  Image {
    anchors.fill: parent
    visible: badge.hasIcon
    source: badge.hasIcon ? Kit.appIconSource(badge.bundle) : ""
    sourceSize: Qt.size(2 * badge.size, 2 * badge.size)
    smooth: true
    mipmap: true
    asynchronous: false
    cache: false
  }
  Rectangle {
    anchors.fill: parent
    visible: !badge.hasIcon
    radius: 0.24 * badge.size
    color: Surf.alpha(Surf.secondary, 0.22 / Surf.secondary.a)
    Text {
      anchors.centerIn: parent
      text: Kit.badgeLetter(badge.bundle, badge.name)
      font.family: Kit.uiFamily
      font.pixelSize: 0.58 * badge.size
      font.weight: Font.DemiBold
      color: Surf.secondary
    }
  }
  Rectangle {
    anchors.fill: parent
    radius: 0.24 * badge.size
    color: "transparent"
    border.width: 0.5
    border.color: Surf.alpha(Surf.primary, 0.28 / Surf.primary.a)
  }
}
