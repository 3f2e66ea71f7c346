// The short confirmation at the bottom of the panel, with Undo after a
// deletion. `toast` is the model's toast ({text, undoID}).
import QtQuick
import Qt5Compat.GraphicalEffects
import Vandrel

Item {
  id: view
  property var toast
  property QtObject appModel

  readonly property bool offersUndo: !!toast && toast.undoID !== undefined && toast.undoID !== null

  implicitWidth: row.implicitWidth + 32
  implicitHeight: row.implicitHeight + 18
  width: implicitWidth
  height: implicitHeight

  VdGlass {
    id: glass
    anchors.fill: parent
    radius: height / 2
    layer.enabled: true
    layer.effect: DropShadow {
      transparentBorder: true
      color: Qt.rgba(0, 0, 0, 0.18)
      radius: 10
      samples: 21
      verticalOffset: 4
    }
  }
  Row {
    id: row
    x: 16
    y: 9
    spacing: 12
    Text {
      objectName: "toastText"
      anchors.verticalCenter: parent.verticalCenter
      text: view.toast ? view.toast.text : ""
      font.family: Kit.uiFamily
      font.pixelSize: 13
      font.weight: Font.DemiBold
      color: Surf.primary
    }
    Text {
      id: undo
      objectName: "undo"
      visible: view.offersUndo
      anchors.verticalCenter: parent.verticalCenter
      text: "Undo"
      font.family: Kit.uiFamily
      font.pixelSize: 13
      font.weight: Font.Bold
      color: Surf.accent
      Accessible.role: Accessible.Button
      Accessible.name: text
      Accessible.onPressAction: view.undoNow()
      TapHandler { onTapped: view.undoNow() }
    }
  }

  function undoNow() {
    if (view.offersUndo && view.appModel) view.appModel.undoDelete(view.toast.undoID)
  }
}
