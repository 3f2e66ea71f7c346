// The round menu: a disc with up to eight chips on a ring, a centre column
// naming the tab or the chip under the pointer, and the three tab dots. It
// only shows the state and reports clicks; tracking, keys and the choice
// are the controller's.
import QtQuick
import Qt5Compat.GraphicalEffects
import Vandrel

Item {
  id: view
  required property QtObject roundState
  required property QtObject actions
  // The appearance preference: "light", "dark", anything else the desktop's.
  property string appearance: "system"
  // Nothing can show through the disc: no compositor, or Reduce Transparency.
  property bool solid: true

  readonly property real ringRadius: 101
  readonly property real chip: 46
  readonly property real disc: 284

  readonly property bool dark: appearance === "dark" || (appearance !== "light" && Kit.desktopDark)
  readonly property color primary: dark ? Qt.rgba(1, 1, 1, 0.85) : Qt.rgba(0, 0, 0, 0.85)
  readonly property color secondary: dark ? Qt.rgba(1, 1, 1, 0.55) : Qt.rgba(0, 0, 0, 0.5)
  readonly property var hoveredItem: {
    const items = roundState.items
    for (let i = 0; i < items.length; ++i)
      if (items[i].id === roundState.hovered) return items[i]
    return null
  }
  readonly property var tabs: ["Recent", "Pinned", "Snippets"]

  function tintOf(name) { return name.startsWith("#") ? name : Kit.tint(name, dark) }
  // The ring sector of a point, clockwise from the top; -1 in the dead zone.
  function sectorAt(x, y) {
    const dx = x - disc / 2, dy = y - disc / 2
    if (Math.hypot(dx, dy) <= 46) return -1
    let a = Math.atan2(dx, -dy)
    if (a < 0) a += 2 * Math.PI
    return Math.floor((a + Math.PI / 8) / (Math.PI / 4) + 1e-9) % 8
  }

  width: 396
  height: 396

  // 1. The disc and, where they can be blended, its two shadows.
  Item {
    id: discLayer
    anchors.centerIn: parent
    width: view.disc
    height: view.disc
    RoundSurface {
      anchors.fill: parent
      dark: view.dark
      solid: view.solid
    }
  }
  // The shadows are cut away under the disc, which lets what lies below
  // show through it.
  Item {
    id: shadowArt
    anchors.fill: parent
    visible: false
    RectangularGlow {
      x: (view.width - view.disc) / 2
      y: (view.height - view.disc) / 2 + 14
      width: view.disc
      height: view.disc
      glowRadius: 28
      spread: 0
      cornerRadius: view.disc / 2 + glowRadius
      color: Qt.rgba(0, 0, 0, view.dark ? 0.5 : 0.2)
    }
    RectangularGlow {
      x: (view.width - view.disc) / 2
      y: (view.height - view.disc) / 2 + 1
      width: view.disc
      height: view.disc
      glowRadius: 3
      spread: 0
      cornerRadius: view.disc / 2 + glowRadius
      color: Qt.rgba(0, 0, 0, view.dark ? 0.4 : 0.12)
    }
  }
  Item {
    id: discMask
    anchors.fill: parent
    visible: false
    Rectangle {
      anchors.centerIn: parent
      width: view.disc
      height: view.disc
      radius: width / 2
      color: "white"
    }
  }
  OpacityMask {
    objectName: "discShadow"
    anchors.fill: parent
    source: shadowArt
    maskSource: discMask
    invert: true
    visible: !view.solid
    z: -1
  }

  // 2. Taps on the disc, in click mode only.
  MouseArea {
    objectName: "tapLayer"
    anchors.centerIn: parent
    width: view.disc
    height: view.disc
    Accessible.ignored: true
    onClicked: mouse => {
      if (!view.roundState.clickMode) return
      if (Math.hypot(mouse.x - view.disc / 2, mouse.y - view.disc / 2) > view.disc / 2) return
      const s = view.sectorAt(mouse.x, mouse.y)
      if (s < 0) return
      const items = view.roundState.items
      for (let i = 0; i < items.length; ++i)
        if (items[i].id === s) { view.actions.pick(s); return }
    }
  }

  // 3. The centre column.
  Column {
    objectName: "centre"
    anchors.centerIn: parent
    width: 112
    spacing: 4

    Text {
      objectName: "centreTitle"
      visible: view.hoveredItem === null
      width: parent.width
      horizontalAlignment: Text.AlignHCenter
      text: view.roundState.tab
      font.family: Kit.uiFamily
      font.pixelSize: 17
      font.weight: Font.DemiBold
      color: view.primary
    }
    Text {
      objectName: "centreHint"
      visible: view.hoveredItem === null
      width: parent.width
      horizontalAlignment: Text.AlignHCenter
      wrapMode: Text.WordWrap
      text: view.roundState.clickMode ? "Click a clip" : "Move toward a clip"
      font.family: Kit.uiFamily
      font.pixelSize: 11
      color: view.secondary
    }
    Text {
      objectName: "chipTitle"
      visible: view.hoveredItem !== null
      width: parent.width
      horizontalAlignment: Text.AlignHCenter
      wrapMode: Text.Wrap
      maximumLineCount: 2
      elide: Text.ElideRight
      text: view.hoveredItem ? view.hoveredItem.title : ""
      font.family: Kit.uiFamily
      font.pixelSize: 15
      font.weight: Font.DemiBold
      color: view.primary
    }
    Text {
      objectName: "chipMeta"
      visible: view.hoveredItem !== null
      width: parent.width
      horizontalAlignment: Text.AlignHCenter
      maximumLineCount: 1
      elide: Text.ElideRight
      text: view.hoveredItem ? view.hoveredItem.meta : ""
      font.family: Kit.uiFamily
      font.pixelSize: 11
      color: view.secondary
    }
    Item {
      visible: view.hoveredItem !== null
      width: parent.width
      height: pasteHint.implicitHeight + 5
      Text {
        id: pasteHint
        objectName: "pasteHint"
        y: 5
        width: parent.width
        horizontalAlignment: Text.AlignHCenter
        text: view.roundState.clickMode ? "Click to paste" : "Release to paste"
        font.family: Kit.uiFamily
        font.pixelSize: 11
        font.weight: Font.Medium
        color: Kit.accent
      }
    }
    Item {
      width: parent.width
      height: 16 + 4
      Row {
        y: 4
        anchors.horizontalCenter: parent.horizontalCenter
        spacing: 0
        Repeater {
          model: view.tabs
          MouseArea {
            required property string modelData
            objectName: "tab" + modelData
            width: 16
            height: 16
            Accessible.role: Accessible.Button
            Accessible.name: modelData
            Accessible.selected: modelData === view.roundState.tab
            onClicked: view.actions.tab(modelData)
            Rectangle {
              anchors.centerIn: parent
              width: 5
              height: 5
              radius: 2.5
              color: Qt.rgba(view.primary.r, view.primary.g, view.primary.b,
                             parent.modelData === view.roundState.tab ? 0.75 : 0.22)
            }
          }
        }
      }
    }
  }

  // 4. The chips, clockwise from the top; clicks pass to the tap layer.
  Repeater {
    model: view.roundState.items
    Item {
      id: chipItem
      required property var modelData
      readonly property bool hovered: modelData.id === view.roundState.hovered
      readonly property real angle: modelData.id * Math.PI / 4
      objectName: "chip" + modelData.id
      width: view.chip
      height: view.chip
      x: view.width / 2 + view.ringRadius * Math.sin(angle) - width / 2
      y: view.height / 2 - view.ringRadius * Math.cos(angle) - height / 2
      scale: hovered ? 1.18 : 1
      Behavior on scale { NumberAnimation { duration: 100; easing.type: Easing.OutCubic } }
      Accessible.role: Accessible.Button
      Accessible.name: modelData.title + ", " + modelData.meta
      Accessible.onPressAction: view.actions.pick(modelData.id)

      DropShadow {
        anchors.fill: dot
        source: dot
        transparentBorder: true
        radius: chipItem.hovered ? 10 : 3
        samples: chipItem.hovered ? 21 : 7
        verticalOffset: chipItem.hovered ? 5 : 1
        color: Qt.rgba(0, 0, 0, chipItem.hovered ? 0.34 : 0.16)
      }
      KindDot {
        id: dot
        visible: false
        symbol: chipItem.modelData.symbol
        tint: view.tintOf(chipItem.modelData.tint)
        size: view.chip
      }
    }
  }
}
