// The two-clip comparison as a modal layer inside the panel, shown exactly
// while the model holds a pair: a separate window would take the keyboard
// from the panel. A click on the backdrop closes it, as Esc does.
import QtQuick
import Vandrel

Item {
  id: presenter
  required property QtObject appModel
  readonly property bool shown: appModel.diffPair.length === 2
  visible: shown

  MouseArea {
    objectName: "diffBackdrop"
    anchors.fill: parent
    enabled: presenter.shown
    hoverEnabled: true
    onClicked: presenter.appModel.clearDiffPair()
    Rectangle {
      anchors.fill: parent
      color: Qt.rgba(0, 0, 0, 0.35)
    }
  }

  Rectangle {
    id: sheet
    objectName: "diffSheet"
    anchors.centerIn: parent
    width: 640
    height: 380
    radius: 14
    color: Surf.card
    MouseArea { anchors.fill: parent }  // clicks on the sheet stay on it
    DiffView {
      objectName: "diffView"
      anchors.fill: parent
      appModel: presenter.appModel
    }
  }
}
