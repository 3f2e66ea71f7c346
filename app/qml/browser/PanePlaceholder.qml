// Holds the place of a pane that has its own views still to come.
import QtQuick
import Vandrel

Rectangle {
  radius: 18
  color: Surf.alpha(Surf.primary, 0.04 / Surf.primary.a)
}
