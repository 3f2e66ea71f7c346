// The glass behind a floating surface, in its shape (a rounded rectangle by
// `radius`, or the SVG outline `svgPath`). When nothing can show through
// (Reduce Transparency, no compositor) the shape is filled with the window
// colour; otherwise it is the menu material's stand-in. A tint and
// `interactive` change nothing here.
import QtQuick
import QtQuick.Shapes
import Vandrel

Item {
  id: glass
  property real radius: 0
  property string svgPath: ""
  property color tint: "transparent"
  property bool interactive: false

  Rectangle {
    anchors.fill: parent
    visible: Surf.solid && glass.svgPath === ""
    radius: glass.radius
    color: Surf.window
  }
  Shape {
    anchors.fill: parent
    visible: Surf.solid && glass.svgPath !== ""
    ShapePath {
      fillColor: Surf.window
      strokeColor: "transparent"
      strokeWidth: 0
      fillRule: ShapePath.WindingFill
      PathSvg { path: glass.svgPath }
    }
  }
  VisualEffect {
    anchors.fill: parent
    visible: !Surf.solid
    radius: glass.radius
    svgPath: glass.svgPath
  }
}
