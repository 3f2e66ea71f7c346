// Holds the place of a pane that has its own views still to come.
import QtQuick

Rectangle {
  radius: 18
  color: BrowserPalette.faint(0.04)
}
