// The one view of the notch panel's window: a glass surface whose outline
// hangs from the top edge at the screen's centre line, as small as the notch
// while closed, a 560 wide card as the post-copy pop-up, the full panel
// while open. Inside it, back to front: the glass body, the pop-up card, the
// main view and, beside a camera notch, the black neck.
//
// The views that fill the pop-up card and the main view are set by
// `popupView` and `mainView`.
import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Shapes
import Qt5Compat.GraphicalEffects
import Vandrel

PanelHostingView {
  id: root
  required property QtObject panelState
  required property QtObject appModel
  // The appearance preference: "light", "dark", anything else the desktop's.
  property string appearance: "system"

  property Component mainView: browserMain
  property Component popupView: popupCard

  readonly property string scheme: appearance === "light" || appearance === "dark" ? appearance : "system"
  readonly property string mode: panelState.mode
  readonly property bool notched: panelState.notchWidth > 0
  readonly property real bodyHeight: notched ? 596 : 558
  readonly property real surfaceWidth: panelState.size.width
  readonly property real surfaceHeight: panelState.size.height
  readonly property string outline: Kit.notchPath(surfaceWidth, surfaceHeight, notched, 556)

  // The pop-up card's heights: a QR payload, or a copied clip.
  readonly property real band: notched ? panelState.bandHeight : 0
  readonly property real clipCardHeight: notched ? Math.max(112, panelState.bandHeight + 70) : 104
  readonly property real popupHeight: panelState.hasQR ? Math.max(162, band + 124) : clipCardHeight
  readonly property bool swiping: panelState.exit === "swipe"

  // The standard ease-in-out, ease-in and ease-out cubics.
  readonly property var easeInOut: [0.42, 0, 0.58, 1, 1, 1]
  readonly property var easeIn: [0.42, 0, 1, 1, 1, 1]
  readonly property var easeOut: [0, 0, 0.58, 1, 1, 1]

  width: 1184
  height: 632

  Binding { target: Surf; property: "scheme"; value: root.scheme }
  Binding { target: Surf; property: "solid"; value: root.panelState.solid }

  // The shadow under the surface, by mode; cut away under the surface
  // itself, which may let the desktop show through.
  QtObject {
    id: shadow
    property real opacity: root.mode === "open" ? 0.32 : root.mode === "popup" ? 0.22 : 0
    property real radius: root.mode === "popup" ? 14 : 18
    property real offset: root.mode === "popup" ? 5 : 8
    Behavior on opacity { NumberAnimation { duration: 200; easing.type: Easing.Bezier; easing.bezierCurve: root.easeInOut } }
    Behavior on radius { NumberAnimation { duration: 200; easing.type: Easing.Bezier; easing.bezierCurve: root.easeInOut } }
    Behavior on offset { NumberAnimation { duration: 200; easing.type: Easing.Bezier; easing.bezierCurve: root.easeInOut } }
  }

  Item {
    id: shadowLayer
    anchors.fill: parent
    visible: shadow.opacity > 0.001
    Shape {
      id: shadowShape
      anchors.fill: parent
      visible: false
      ShapePath {
        fillColor: "black"
        strokeColor: "transparent"
        fillRule: ShapePath.WindingFill
        // Moved down in the path itself: the blur reads its source
        // without the source's own transform.
        PathSvg { path: Kit.notchPath(root.surfaceWidth, root.surfaceHeight, root.notched, 592, shadow.offset) }
      }
    }
    FastBlur {
      id: shadowBlur
      anchors.fill: parent
      source: shadowShape
      radius: 2 * shadow.radius
      visible: false
    }
    OpacityMask {
      anchors.fill: parent
      source: shadowBlur
      maskSource: windowMask
      invert: true
      opacity: shadow.opacity
    }
  }
  // The outline at the window's scale, white, for the masks.
  Shape {
    id: windowMask
    anchors.fill: parent
    visible: false
    ShapePath {
      fillColor: "white"
      strokeColor: "transparent"
      fillRule: ShapePath.WindingFill
      PathSvg { path: Kit.notchPath(root.surfaceWidth, root.surfaceHeight, root.notched, 592) }
    }
  }

  // The surface: 1112 x 596 from the window's top, 36 free on the left,
  // right and below; clipped to the outline, which also bounds the clicks.
  Item {
    id: surface
    objectName: "surface"
    x: 36
    width: 1112
    height: 596

    Item {
      id: content
      anchors.fill: parent
      layer.enabled: true
      layer.smooth: true
      layer.effect: OpacityMask { maskSource: surfaceMask }

      // The glass body; behind it a near-clear fill, so the whole surface
      // takes clicks even where the glass is clear.
      Item {
        id: body
        objectName: "body"
        width: 1112
        height: root.bodyHeight
        Shape {
          anchors.fill: parent
          ShapePath {
            fillColor: Qt.rgba(0, 0, 0, 0.01)
            strokeColor: "transparent"
            fillRule: ShapePath.WindingFill
            PathSvg { path: root.outline }
          }
        }
        VdGlass {
          anchors.fill: parent
          svgPath: root.outline
        }
      }

      // The pop-up card.
      Item {
        id: popupSlot
        objectName: "popupSlot"
        x: (1112 - 560) / 2
        width: 560
        height: root.popupHeight
        enabled: root.mode === "popup" && root.panelState.exit === "none"
        y: root.swiping ? -0.55 * root.clipCardHeight : 0
        opacity: root.mode === "popup" && !root.swiping ? 1 : 0
        property real blur: root.swiping ? 6 : 0

        Behavior on y {
          NumberAnimation {
            duration: root.swiping ? 440 : 150
            easing.type: Easing.Bezier
            easing.bezierCurve: root.swiping ? [0.5, 0, 0.8, 0.5, 1, 1] : root.easeOut
          }
        }
        Behavior on blur {
          SequentialAnimation {
            PauseAnimation { duration: root.swiping ? 160 : 0 }
            NumberAnimation {
              duration: root.swiping ? 260 : 150
              easing.type: Easing.Bezier
              easing.bezierCurve: root.swiping ? root.easeIn : root.easeOut
            }
          }
        }
        Behavior on opacity {
          SequentialAnimation {
            PauseAnimation { duration: root.swiping ? 200 : 0 }
            NumberAnimation {
              duration: root.swiping ? 240 : 150
              easing.type: Easing.Bezier
              easing.bezierCurve: root.swiping ? root.easeIn : root.easeOut
            }
          }
        }

        layer.enabled: blur > 0
        layer.effect: FastBlur { radius: 2 * popupSlot.blur; transparentBorder: true }

        Loader {
          anchors.fill: parent
          sourceComponent: root.popupView
        }
      }

      // The main view: kept while hidden, so its focus and handlers stay.
      Item {
        id: mainSlot
        objectName: "mainSlot"
        width: 1112
        height: root.bodyHeight
        opacity: root.mode === "open" ? 1 : 0
        enabled: root.mode === "open"
        Behavior on opacity { NumberAnimation { duration: 200; easing.type: Easing.Bezier; easing.bezierCurve: root.easeInOut } }
        Loader {
          anchors.fill: parent
          sourceComponent: root.mainView
        }
      }

      // The neck over a camera housing, flaring into the screen edge.
      Shape {
        objectName: "neck"
        visible: root.notched && root.mode !== "closed"
        width: root.panelState.notchWidth + 12
        height: root.panelState.bandHeight
        x: (1112 - width) / 2
        Accessible.ignored: true
        ShapePath {
          fillColor: "black"
          strokeColor: "transparent"
          fillRule: ShapePath.WindingFill
          PathSvg {
            path: Kit.neckPath(root.panelState.notchWidth, root.panelState.bandHeight, 6, 14,
                               (root.panelState.notchWidth + 12) / 2)
          }
        }
      }
    }
    Shape {
      id: surfaceMask
      anchors.fill: parent
      visible: false
      ShapePath {
        fillColor: "white"
        strokeColor: "transparent"
        fillRule: ShapePath.WindingFill
        PathSvg { path: root.outline }
      }
    }
  }

  // The history browser, with the shortcuts that could not be bound above
  // its hint bar, so the user learns why a key does nothing.
  Component {
    id: browserMain
    Item {
      MainView {
        anchors.fill: parent
        panelState: root.panelState
        appModel: root.appModel
      }
      Column {
        x: 36
        y: parent.height - 64 - height
        Repeater {
          model: root.mode === "open" ? Object.keys(root.appModel.hotkeyErrors).map(function (k) { return root.appModel.hotkeyErrors[k] }) : []
          Text { text: modelData; color: Surf.primary; font.pixelSize: 15; font.family: Kit.uiFamily }
        }
      }
    }
  }

  Component {
    id: popupCard
    PopupView {
      panelState: root.panelState
      appModel: root.appModel
    }
  }
}
