// A row of the Tools menu and its submenus, drawn as the kit's menu rows:
// white on the accent while highlighted, a chevron for a submenu, an
// inactive line in the secondary colour.
import QtQuick
import QtQuick.Controls as C
import Vandrel

C.MenuItem {
  id: item
  implicitHeight: 28
  leftPadding: 10
  rightPadding: 10
  arrow: null
  indicator: null

  contentItem: Item {
    implicitWidth: title.implicitWidth + (item.subMenu ? 24 : 0)
    Text {
      id: title
      anchors.verticalCenter: parent.verticalCenter
      text: item.text
      font.family: Kit.uiFamily
      font.pixelSize: 13
      color: !item.enabled ? Surf.secondary : item.highlighted ? "white" : Surf.primary
    }
    SymbolIcon {
      visible: !!item.subMenu
      anchors.right: parent.right
      anchors.verticalCenter: parent.verticalCenter
      name: "chevron.right"
      size: 11
      color: title.color
    }
  }
  background: Rectangle {
    implicitWidth: 200
    radius: 10
    color: item.highlighted && item.enabled ? Surf.accent : "transparent"
  }
}
