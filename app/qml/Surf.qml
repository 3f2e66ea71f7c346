// The surface colours, the label colours and the system tints of the light
// or dark appearance. `scheme` is the panel's preference ("light", "dark",
// anything else the desktop's); `solid` says nothing can show through the
// glass (Reduce Transparency, or no compositor), as the panel root sets it.
pragma Singleton
import QtQuick
import Vandrel

QtObject {
  property string scheme: "system"
  property bool solid: true

  readonly property bool dark: scheme === "dark" || (scheme !== "light" && Kit.desktopDark)

  readonly property color well: dark ? Qt.rgba(1, 1, 1, 0.07) : Qt.rgba(0, 0, 0, 0.055)
  readonly property color menu: dark ? Qt.rgba(0.25, 0.25, 0.25, 1) : "white"
  readonly property color card: dark ? Qt.rgba(0.19, 0.19, 0.19, 1) : "white"

  readonly property color primary: dark ? Qt.rgba(1, 1, 1, 0.85) : Qt.rgba(0, 0, 0, 0.85)
  readonly property color secondary: dark ? Qt.rgba(1, 1, 1, 0.55) : Qt.rgba(0, 0, 0, 0.5)
  readonly property color window: Kit.windowColor(dark)
  readonly property color accent: Kit.accent

  function tint(name) { return Kit.tint(name, dark) }
  // A colour at an opacity of its own.
  function alpha(c, a) { return Qt.rgba(c.r, c.g, c.b, c.a * a) }
}
