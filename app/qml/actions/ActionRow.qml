// The lower end of the single-clip card: the paste-as row when it shows,
// then Copy, Add to queue, Tools and Paste. Its views come next; it holds
// the place at the height of the action row alone.
import QtQuick
import Vandrel

Item {
  id: row
  required property QtObject appModel
  // The clip shown in the card, as the model lists it.
  property var clip: null

  implicitWidth: 480
  implicitHeight: 38
}
