// The diff sheet's content: "Diff", then one row per line of the
// comparison in a lazy list, or only why the pair is not compared.
import QtQuick
import QtQuick.Controls as C
import Vandrel

Item {
  id: view
  required property QtObject appModel
  readonly property alias diff: diffModel

  implicitWidth: 640
  implicitHeight: 380

  DiffModel {
    id: diffModel
    appModel: view.appModel
  }

  Text {
    id: heading
    objectName: "diffTitle"
    x: 20
    y: 20
    text: "Diff"
    font.family: Kit.uiFamily
    font.pixelSize: 20
    font.weight: Font.Bold
    color: Surf.primary
  }

  Text {
    objectName: "diffNotice"
    visible: diffModel.notice !== ""
    x: 20
    y: heading.y + heading.height + 8
    width: view.width - 40
    text: diffModel.notice
    font.family: Kit.uiFamily
    font.pixelSize: 13
    color: Surf.secondary
    wrapMode: Text.Wrap
  }

  ListView {
    id: lines
    objectName: "diffLines"
    visible: diffModel.notice === ""
    x: 20
    y: heading.y + heading.height + 8
    width: view.width - 40
    height: view.height - y - 20
    clip: true
    model: diffModel
    boundsBehavior: Flickable.StopAtBounds
    // Scrolling follows the content, not the selection of its texts.
    interactive: false
    C.ScrollBar.vertical: C.ScrollBar {
      policy: C.ScrollBar.AlwaysOn
    }
    WheelHandler {
      onWheel: (event) => {
        lines.contentY = Math.max(0, Math.min(lines.contentHeight - lines.height,
                                              lines.contentY - event.angleDelta.y))
      }
    }

    delegate: Rectangle {
      required property string kind
      required property string line
      required property int index
      objectName: "diffRow:" + index
      width: lines.width - 12
      height: text.implicitHeight
      color: kind === "added" ? Surf.alpha(Surf.tint("green"), 0.12)
           : kind === "removed" ? Surf.alpha(Surf.tint("red"), 0.12) : "transparent"
      TextEdit {
        id: text
        width: parent.width
        text: line
        readOnly: true
        selectByMouse: true
        wrapMode: TextEdit.WrapAnywhere
        textFormat: TextEdit.PlainText
        font.family: Kit.monoFamily
        font.pixelSize: 13
        color: kind === "added" ? Surf.tint("green")
             : kind === "removed" ? Surf.tint("red") : Surf.secondary
      }
    }
  }
}
