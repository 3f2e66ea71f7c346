// One symbol by its name, as a glyph of the icon font at `size` pixels.
import QtQuick
import Vandrel

Text {
  property string name
  property real size: 13

  text: name === "" ? "" : Kit.glyph(name)
  font.family: Kit.iconFamily
  font.pixelSize: size
  color: Surf.primary
  horizontalAlignment: Text.AlignHCenter
  verticalAlignment: Text.AlignVCenter
  Accessible.ignored: true
}
