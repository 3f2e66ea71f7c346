// What the preview shows while two or more listed clips are selected: the
// count and what can be done with them together. Only listed clips count:
// `shown` is false when fewer than two of the selected ids are listed.
import QtQuick
import Qt5Compat.GraphicalEffects
import Vandrel

Item {
  id: pane
  required property QtObject appModel
  readonly property alias selection: selectionActions
  readonly property bool shown: selectionActions.count >= 2

  implicitWidth: 480
  implicitHeight: 420

  SelectionActions {
    id: selectionActions
    appModel: pane.appModel
  }

  Rectangle {
    anchors.fill: parent
    radius: 26
    color: Surf.card
    layer.enabled: true
    layer.effect: DropShadow {
      transparentBorder: true
      color: Qt.rgba(0, 0, 0, 0.06)
      radius: 6
      samples: 13
      verticalOffset: 2
    }
  }

  Column {
    anchors.centerIn: parent
    spacing: 14
    visible: pane.shown

    SymbolIcon {
      anchors.horizontalCenter: parent.horizontalCenter
      name: "square.on.square"
      size: 34
      color: Surf.secondary
    }
    Text {
      objectName: "countLine"
      anchors.horizontalCenter: parent.horizontalCenter
      text: selectionActions.countLine
      font.family: Kit.uiFamily
      font.pixelSize: 18
      font.weight: Font.DemiBold
      color: Surf.primary
    }
    Row {
      objectName: "selectionButtons"
      anchors.horizontalCenter: parent.horizontalCenter
      spacing: 10
      PillButtonStyle {
        objectName: "selectionMergeButton"
        text: "Merge into one"
        symbol: "arrow.triangle.merge"
        onClicked: selectionActions.merge()
      }
      PillButtonStyle {
        objectName: "diffButton"
        visible: selectionActions.canDiff
        text: selectionActions.diffTitle
        symbol: "plus.forwardslash.minus"
        onClicked: selectionActions.diff()
      }
      PillButtonStyle {
        objectName: "queueAllButton"
        text: "Queue all"
        symbol: "list.number"
        onClicked: selectionActions.queueAll()
      }
      PillButtonStyle {
        objectName: "deleteButton"
        text: "Delete"
        symbol: "trash"
        Accessible.description: "destructive"
        onClicked: selectionActions.remove()
      }
    }
  }
}
