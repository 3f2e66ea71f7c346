// The menu material's stand-in: X11 offers clients no blur of what lies
// behind a window, so the surface colour at 85 % with a faint inner edge.
// `radius` rounds a rectangle; `svgPath` gives any other outline instead.
import QtQuick
import QtQuick.Shapes
import Vandrel

Item {
  id: effect
  property real radius: 0
  property string svgPath: ""
  property color fill: Surf.alpha(Surf.window, 0.85)
  property color edge: Surf.dark ? Qt.rgba(1, 1, 1, 0.12) : Qt.rgba(1, 1, 1, 0.6)

  Rectangle {
    anchors.fill: parent
    visible: effect.svgPath === ""
    radius: effect.radius
    color: effect.fill
    border.width: 1
    border.color: effect.edge
  }
  Shape {
    anchors.fill: parent
    visible: effect.svgPath !== ""
    ShapePath {
      fillColor: effect.fill
      strokeColor: effect.edge
      strokeWidth: 1
      fillRule: ShapePath.WindingFill
      PathSvg { path: effect.svgPath }
    }
  }
}
