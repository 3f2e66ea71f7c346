// The browser's colours and fonts in one place, so the views follow the
// view kit's surface colours once they are wired here.
pragma Singleton
import QtQuick

QtObject {
  readonly property color primary: "#f2f3f5"
  readonly property color secondary: "#9aa0aa"
  readonly property color accent: "#3d7eff"
  readonly property color orange: "#ff9f0a"
  readonly property color purple: "#bf5af2"
  readonly property color card: "#2a2d33"
  // The primary label colour at an opacity, for capsules and wells.
  function faint(opacity) { return Qt.rgba(primary.r, primary.g, primary.b, opacity) }
  function tint(c, opacity) { return Qt.rgba(c.r, c.g, c.b, opacity) }
  readonly property font mono: Qt.font({ family: "monospace" })
}
