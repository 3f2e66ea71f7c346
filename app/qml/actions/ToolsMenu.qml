// The Tools menu or one of its submenus, inside the panel's window: a
// window of its own would take the front application's place. Its rows
// come from ClipActions.toolsMenu, made afresh at every opening.
import QtQuick
import QtQuick.Controls as C
import Vandrel

C.Menu {
  id: menu
  // Called with the key of the chosen entry.
  property var run: null
  // The part of the window on show: the panel's window reaches beyond it.
  property Item bounds: null

  topPadding: 6
  bottomPadding: 6
  leftPadding: 6
  rightPadding: 6
  overlap: 4
  // Kept inside the panel's window: beyond it nothing is drawn.
  margins: 8
  delegate: ToolsMenuItem {}

  background: Rectangle {
    implicitWidth: 240
    radius: 14
    color: Surf.menu
    border.width: 0.5
    border.color: Surf.alpha(Surf.primary, 0.12 / Surf.primary.a)
  }

  TextMetrics {
    id: metrics
    font.family: Kit.uiFamily
    font.pixelSize: 13
  }

  // Its height once drawn, known before it is: rows of 28, dividers of 9.
  property real fullHeight: topPadding + bottomPadding

  // Fills the menu from the entries; submenus are menus of this kind.
  function fill(entries) {
    let widest = 0
    let height = topPadding + bottomPadding
    for (const e of entries) {
      if (e.kind === "divider") {
        menu.addItem(separator.createObject(null))
        height += 9
        continue
      }
      height += 28
      metrics.text = e.title
      widest = Math.max(widest, metrics.advanceWidth + (e.kind === "submenu" ? 24 : 0))
      if (e.kind === "submenu") {
        const sub = Qt.createComponent("ToolsMenu.qml").createObject(menu, {title: e.title, run: menu.run,
                                                                            bounds: menu.bounds})
        sub.objectName = "toolsMenu:" + e.title
        sub.fill(e.entries)
        menu.addMenu(sub)
      } else {
        const row = entry.createObject(null, {text: e.title, enabled: e.kind !== "reason"})
        row.objectName = "tool:" + (e.key !== "" ? e.key : e.title)
        const key = e.key
        row.triggered.connect(function() { if (menu.run) menu.run(key) })
        menu.addItem(row)
      }
    }
    menu.width = Math.max(240, Math.ceil(widest) + 20 + leftPadding + rightPadding)
    menu.fullHeight = height
    // Set now: a submenu is placed before its list has measured itself, and
    // one that seems short is not moved up into the window.
    menu.height = height
  }

  Component {
    id: entry
    ToolsMenuItem {}
  }
  Component {
    id: separator
    C.MenuSeparator {
      topPadding: 4
      bottomPadding: 4
      contentItem: Rectangle {
        implicitHeight: 1
        color: Surf.alpha(Surf.primary, 0.12 / Surf.primary.a)
      }
    }
  }
}
