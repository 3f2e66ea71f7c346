// A one-line field of the snippet editor, in a rounded border.
import QtQuick
import QtQuick.Controls.Basic
import Vandrel

TextField {
  id: field
  property bool mono: false
  implicitHeight: 30
  leftPadding: 8
  rightPadding: 8
  font.family: mono ? Kit.monoFamily : Kit.uiFamily
  font.pixelSize: 13
  color: Surf.primary
  placeholderTextColor: Surf.secondary
  selectByMouse: true
  background: Rectangle {
    radius: 6
    color: Surf.card
    border.width: 1
    border.color: field.activeFocus ? Surf.accent : Surf.alpha(Surf.primary, 0.2 / Surf.primary.a)
  }
}
