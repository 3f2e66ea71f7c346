// A clip's kind as a tinted square: the kit's KindIcon until it lands.
import QtQuick

Rectangle {
  property int kind: 0
  property bool secret: false
  property string meta: ""
  property real size: 36
  readonly property color tint: secret ? "#ff453a"
      : ["#8e8e93", "#8e8e93", "#ff375f", "#ff9f0a", "#40c8e0", "#0a84ff", "#5e5ce6", "#5e5ce6"][Math.max(0, Math.min(7, kind))]
  width: size
  height: size
  radius: 0.3 * size
  color: Qt.rgba(tint.r, tint.g, tint.b, 0.18)
}
