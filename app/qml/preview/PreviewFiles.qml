// A file clip: one row per file in a well as tall as its rows (41 per
// file), at the top of the content; long lists scroll, built lazily.
import QtQuick
import QtQuick.Controls as C
import Vandrel

Item {
  id: view
  objectName: "fileView"
  property var files: []

  Rectangle {
    objectName: "fileWell"
    width: parent.width
    height: Math.min(41 * Math.max(1, view.files.length), parent.height)
    radius: 14
    color: Surf.well
    clip: true

    ListView {
      id: list
      anchors.fill: parent
      model: view.files
      boundsBehavior: Flickable.StopAtBounds
      C.ScrollBar.vertical: C.ScrollBar { policy: C.ScrollBar.AsNeeded }
      delegate: Item {
        id: entry
        required property var modelData
        required property int index
        width: list.width
        height: index < view.files.length - 1 ? 41 : 40
        Row {
          x: 12
          width: parent.width - 24
          height: 40
          spacing: 10
          SymbolIcon {
            width: 22
            anchors.verticalCenter: parent.verticalCenter
            name: "doc"
            size: 15
            color: Surf.tint("orange")
          }
          Text {
            id: name
            objectName: "fileName"
            anchors.verticalCenter: parent.verticalCenter
            width: Math.min(implicitWidth, parent.width - 32 - folder.width - 10)
            text: entry.modelData.name
            font.family: Kit.uiFamily
            font.pixelSize: 14
            font.weight: Font.Medium
            color: Surf.primary
            elide: Text.ElideRight
            maximumLineCount: 1
          }
          Item {
            width: Math.max(0, parent.width - 32 - name.width - folder.width - 20)
            height: 1
          }
          Text {
            id: folder
            objectName: "fileFolder"
            anchors.verticalCenter: parent.verticalCenter
            width: Math.min(implicitWidth, 220)
            horizontalAlignment: Text.AlignRight
            text: entry.modelData.folder
            font.family: Kit.uiFamily
            font.pixelSize: 11
            color: Surf.secondary
            elide: Text.ElideLeft
            maximumLineCount: 1
          }
        }
        Rectangle {
          objectName: "fileDivider"
          visible: entry.index < view.files.length - 1
          x: 44
          y: 40
          width: parent.width - 44
          height: 1
          color: Surf.alpha(Surf.primary, 0.1 / Surf.primary.a)
        }
      }
    }
  }
}
