// Two or more segments in one capsule; the chosen one is raised on the
// card colour. `current` is the chosen segment's index.
import QtQuick
import Vandrel

Rectangle {
  id: picker
  property var segments: []
  property int current: 0
  signal picked(int index)

  implicitHeight: 26
  radius: height / 2
  color: Surf.well

  Row {
    anchors.fill: parent
    anchors.margins: 2
    Repeater {
      model: picker.segments
      delegate: Rectangle {
        id: segment
        required property int index
        required property string modelData
        width: (picker.width - 4) / Math.max(1, picker.segments.length)
        height: parent.height
        radius: height / 2
        color: picker.current === index ? Surf.card : "transparent"
        border.width: picker.current === index ? 0.5 : 0
        border.color: Surf.alpha(Surf.primary, 0.12 / Surf.primary.a)
        Text {
          anchors.centerIn: parent
          width: parent.width - 8
          text: segment.modelData
          font.family: Kit.uiFamily
          font.pixelSize: 12
          font.weight: picker.current === segment.index ? Font.DemiBold : Font.Normal
          color: Surf.primary
          horizontalAlignment: Text.AlignHCenter
          elide: Text.ElideRight
        }
        Accessible.role: Accessible.RadioButton
        Accessible.name: modelData
        Accessible.checked: picker.current === index
        MouseArea {
          anchors.fill: parent
          onClicked: picker.picked(segment.index)
        }
      }
    }
  }
}
