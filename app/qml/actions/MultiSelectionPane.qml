// What the preview shows while two or more listed clips are selected: the
// count and what can be done with them together. Its views come next; it
// fills the pane it is given.
import QtQuick
import Vandrel

Item {
  id: pane
  required property QtObject appModel

  implicitWidth: 480
  implicitHeight: 420
}
