// The header's two drop-down menus, drawn in the panel while the model's
// panelMenu is set: the scope card under the scope button, the filter card
// under the filter button, over a backdrop that takes every click (the
// header's buttons too) and only closes the menu.
import QtQuick
import Vandrel

Item {
  id: overlay
  required property QtObject appModel
  property bool notched: false
  property real band: 0
  readonly property string which: appModel.panelMenu ?? ""
  // 8 below the 40 high header row.
  readonly property real cardY: notched ? band + 60 : 62
  visible: which.length > 0

  MouseArea {
    objectName: "menuBackdrop"
    anchors.fill: parent
    enabled: overlay.visible
    acceptedButtons: Qt.AllButtons
    hoverEnabled: true
    onClicked: overlay.appModel.panelMenu = ""
    Rectangle {
      anchors.fill: parent
      color: Qt.rgba(0, 0, 0, 0.001)
    }
  }

  ScopeCard {
    objectName: "scopeCard"
    visible: overlay.which === "scope"
    appModel: overlay.appModel
    x: 22
    y: overlay.cardY
    maxHeight: overlay.height - overlay.cardY - 8
  }
  FilterCard {
    objectName: "filterCard"
    visible: overlay.which === "filter"
    appModel: overlay.appModel
    x: overlay.width - 164 - width
    y: overlay.cardY
    maxHeight: overlay.height - overlay.cardY - 8
  }
}
