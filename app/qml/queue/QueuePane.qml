// The queue scope's right-hand pane: the paste order, where the queue
// stands, the clip selected in the list, and the buttons that move,
// remove, merge, clear and paste. Every button calls the model.
import QtQuick
import Vandrel

CardSurface {
  id: pane
  required property QtObject appModel

  readonly property int count: appModel.queueCount
  readonly property var selected: {
    appModel.selection; appModel.clips
    const id = appModel.selection
    if (id === undefined || id === null) return null
    for (const c of appModel.clips) if (c.id === id) return c
    return null
  }
  readonly property string boxText: QueueWords.boxText(pane.selected)

  Item {
    anchors.fill: parent
    anchors.margins: 16

    Item {
      id: header
      width: parent.width
      height: Math.max(title.implicitHeight, picker.height)
      Text {
        id: title
        objectName: "queueTitle"
        anchors.verticalCenter: parent.verticalCenter
        text: "Paste queue"
        font.family: Kit.uiFamily
        font.pixelSize: 18
        font.weight: Font.DemiBold
        color: Surf.primary
      }
      SegmentedPicker {
        id: picker
        objectName: "orderPicker"
        anchors.right: parent.right
        anchors.verticalCenter: parent.verticalCenter
        width: 260
        segments: ["First in, first out", "Last in, first out"]
        current: pane.appModel.queueReversed ? 1 : 0
        onPicked: index => pane.appModel.queueReversed = index === 1
      }
    }

    Text {
      objectName: "queueEmptyText"
      visible: pane.count === 0
      anchors.top: header.bottom
      anchors.bottom: parent.bottom
      width: parent.width
      text: QueueWords.emptyExplanation(pane.appModel.shortcuts)
      font.family: Kit.uiFamily
      font.pixelSize: 13
      color: Surf.secondary
      wrapMode: Text.Wrap
      horizontalAlignment: Text.AlignHCenter
      verticalAlignment: Text.AlignVCenter
    }

    Column {
      id: filled
      visible: pane.count > 0
      anchors.top: header.bottom
      anchors.topMargin: 12
      width: parent.width
      spacing: 12

      Text {
        objectName: "orderLine"
        text: QueueWords.orderLine(pane.count, pane.appModel.queueReversed)
        font.family: Kit.uiFamily
        font.pixelSize: 13
        color: Surf.secondary
      }

      Rectangle {
        objectName: "selectedBox"
        visible: pane.selected !== null
        width: parent.width
        height: boxLabel.implicitHeight + 24
        radius: 14
        color: Surf.alpha(Surf.primary, 0.05 / Surf.primary.a)
        Text {
          id: boxLabel
          objectName: "selectedBoxText"
          x: 12
          y: 12
          width: parent.width - 24
          text: pane.boxText
          textFormat: Text.PlainText
          font.family: Kit.uiFamily
          font.pixelSize: 14
          color: Surf.primary
          wrapMode: Text.Wrap
          maximumLineCount: 8
          elide: Text.ElideRight
        }
      }

      Item {
        id: buttons
        width: parent.width
        height: 30
        Row {
          spacing: 8
          visible: pane.selected !== null
          PillButtonStyle {
            objectName: "moveUpButton"
            symbol: "arrow.up"
            Accessible.name: "Move up"
            onClicked: pane.appModel.moveQueued(pane.selected.id, -1)
          }
          PillButtonStyle {
            objectName: "moveDownButton"
            symbol: "arrow.down"
            Accessible.name: "Move down"
            onClicked: pane.appModel.moveQueued(pane.selected.id, 1)
          }
          PillButtonStyle {
            objectName: "removeButton"
            text: "Remove"
            onClicked: pane.appModel.dequeue(pane.selected.id)
          }
        }
        Row {
          anchors.right: parent.right
          spacing: 8
          PillButtonStyle {
            objectName: "mergeButton"
            text: "Merge into one"
            symbol: "arrow.triangle.merge"
            onClicked: pane.appModel.mergeQueue()
          }
          PillButtonStyle {
            objectName: "clearButton"
            text: "Clear"
            onClicked: pane.appModel.clearQueue()
          }
        }
      }
    }

    PillButtonStyle {
      objectName: "pasteNextButton"
      visible: pane.count > 0
      anchors.right: parent.right
      anchors.bottom: parent.bottom
      prominent: true
      symbol: "return"
      text: QueueWords.pasteTitle(pane.count)
      onClicked: pane.appModel.pasteNext()
    }
  }
}
