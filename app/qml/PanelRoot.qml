// The notch panel's root view, a plain stand-in until the history browser
// exists: the visible surface at state.size, hanging from the top edge and
// centred, with a search field and the newest clips' titles while open.
// The soft shadow under it shows only where a compositor blends the clear
// margins; without one the window is cut to the surface.
import QtQuick
import QtQuick.Controls.Basic
import Vandrel

PanelHostingView {
  id: root
  required property QtObject panelState
  required property QtObject appModel

  readonly property bool isOpen: panelState.mode === "open"

  // The shadow: rings of faint black, widest last.
  Repeater {
    model: 6
    Rectangle {
      readonly property int spread: (index + 1) * 4
      x: surface.x - spread / 2
      y: surface.y + 6
      width: surface.width + spread
      height: surface.height + spread
      radius: 14 + spread / 2
      color: "black"
      opacity: 0.07
      visible: !root.panelState.solid
    }
  }

  Rectangle {
    id: surface
    objectName: "surface"
    width: root.panelState.size.width
    height: root.panelState.size.height
    x: Math.round((root.width - width) / 2)
    y: 0
    color: "#202227"
    clip: true

    Column {
      visible: root.isOpen || root.panelState.hasQR
      x: 36; y: root.panelState.bandHeight > 0 ? 14 : 14
      width: 1112 - 72
      spacing: 10
      Rectangle {
        width: parent.width; height: 40; radius: 6; color: "#2c2f36"
        visible: root.isOpen
        TextInput {
          id: field
          objectName: "search"
          anchors.fill: parent; anchors.margins: 10
          color: "#f0f0f0"; font.pixelSize: 18
          focus: true
          text: root.appModel.query
          onTextEdited: { root.appModel.query = text; root.appModel.reload() }
          Connections {
            target: root.panelState
            function onFocusTickChanged() { field.forceActiveFocus() }
          }
          Text {
            visible: field.text.length === 0
            text: "Search clips"
            color: "#8a8f99"; font.pixelSize: 18
          }
        }
      }
      Text {
        visible: root.panelState.hasQR
        width: parent.width - 200
        text: root.panelState.qr
        color: "#f0f0f0"; font.pixelSize: 16; wrapMode: Text.WrapAnywhere
      }
      // Shortcuts that could not be bound, so the user learns why a key
      // does nothing.
      Repeater {
        model: root.isOpen ? Object.keys(root.appModel.hotkeyErrors).map(function (k) { return root.appModel.hotkeyErrors[k] }) : []
        Text { text: modelData; color: "#ffa94d"; font.pixelSize: 15 }
      }
      Text {
        visible: root.isOpen && list.count === 0
        text: "No clips yet"
        color: "#8a8f99"; font.pixelSize: 16
      }
      ListView {
        id: list
        objectName: "clips"
        visible: root.isOpen
        width: parent.width; height: 440
        clip: true
        model: root.isOpen ? root.appModel.clips : []
        delegate: Rectangle {
          width: ListView.view.width; height: 34
          color: modelData.id === root.appModel.selection ? "#3b5bdb" : "transparent"
          radius: 4
          Text {
            anchors.verticalCenter: parent.verticalCenter
            x: 10; width: parent.width - 20
            elide: Text.ElideRight
            color: "#f0f0f0"; font.pixelSize: 16
            text: modelData.secret ? "\u2022\u2022\u2022\u2022\u2022\u2022\u2022\u2022"
                  : (modelData.title.length > 0 ? modelData.title : modelData.text.split("\n")[0])
          }
        }
      }
    }
  }
}
