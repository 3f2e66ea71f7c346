// Holds a symbol's place at its size until the kit's icon font draws it.
import QtQuick

Item {
  property string name
  property real size: 14
  property color color: BrowserPalette.secondary
  implicitWidth: size
  implicitHeight: size
  Accessible.ignored: true
}
