// The left column: the clips of the scope under their section titles, or
// the snippet list in the snippets scope. Clicks go to the list model with
// the modifiers they carried; a new selection is scrolled into view by the
// smallest move.
import QtQuick
import Vandrel

Item {
  id: column
  required property QtObject appModel
  readonly property bool snippetScope: appModel.scope.kind === "snippets"
  property alias rows: rows
  property alias list: list
  // A secondary click on the clip at `position` of the model's clips, at
  // `at` in the window.
  signal menuAsked(int position, point at)

  ClipListModel {
    id: rows
    appModel: column.appModel
    suggestLabels: AISettings.suggestLabels
  }

  // Clicks and wheel turns anywhere in the column reach the list.
  Rectangle {
    anchors.fill: parent
    color: Qt.rgba(0, 0, 0, 0.01)
  }

  ListView {
    id: list
    objectName: "clipList"
    anchors.fill: parent
    visible: !column.snippetScope
    clip: true
    spacing: 2
    boundsBehavior: Flickable.StopAtBounds
    model: column.snippetScope ? null : rows
    header: Item {
      width: list.width
      height: column.appModel.clips.length === 0 ? empty.implicitHeight + 60 : 0
      visible: height > 0
      EmptyState {
        id: empty
        objectName: "emptyState"
        y: 60
        width: parent.width
        appModel: column.appModel
      }
    }
    delegate: Item {
      id: slot
      required property int index
      required property bool isHeader
      required property var model
      width: list.width
      height: isHeader ? heading.implicitHeight : 46
      Text {
        id: heading
        objectName: "sectionTitle"
        visible: slot.isHeader
        leftPadding: 10
        rightPadding: 10
        topPadding: 10
        bottomPadding: 4
        text: slot.isHeader ? slot.model.title : ""
        font.family: Kit.uiFamily
        font.pixelSize: 13
        font.weight: Font.DemiBold
        color: Surf.secondary
      }
      Loader {
        id: clipRow
        active: !slot.isHeader
        width: parent.width
        height: 46
        sourceComponent: ClipRow {
          index: slot.index
          title: slot.model.title
          selected: slot.model.selected
          visual: slot.model.visual
          swatch: slot.model.swatch
          thumbnail: slot.model.thumbnail
          kind: slot.model.kind
          secret: slot.model.secret
          meta: slot.model.meta
          sourceApp: slot.model.sourceApp
          sourceName: slot.model.sourceName
          sourceLine: slot.model.sourceLine
          cleanedLink: slot.model.cleanedLink
          pinned: slot.model.pinned
          countdown: slot.model.countdown
          badge: slot.model.badge
          pasteNumber: slot.model.pasteNumber
          accessibleName: slot.model.accessibleName
          MouseArea {
            anchors.fill: parent
            acceptedButtons: Qt.LeftButton | Qt.RightButton
            onClicked: function (mouse) {
              if (mouse.button === Qt.RightButton) {
                column.menuAsked(slot.model.position, mapToItem(null, mouse.x, mouse.y))
                return
              }
              rows.tap(slot.index, (mouse.modifiers & Qt.ControlModifier) !== 0,
                       (mouse.modifiers & Qt.ShiftModifier) !== 0)
            }
          }
        }
      }
    }

    NumberAnimation {
      id: glide
      target: list
      property: "contentY"
      duration: 100
      easing.type: Easing.OutCubic
    }

    // The smallest scroll that shows the row whole, eased over 0.1 s.
    function reveal(row) {
      if (row < 0 || row >= count) return
      glide.stop()
      const from = contentY
      positionViewAtIndex(row, ListView.Contain)
      const to = contentY
      if (Math.abs(to - from) < 0.5) return
      contentY = from
      glide.from = from
      glide.to = to
      glide.start()
    }
  }

  Connections {
    target: rows
    function onSelectedRowChanged() { list.reveal(rows.selectedRow) }
  }

  ListView {
    id: snippets
    objectName: "snippetList"
    anchors.fill: parent
    visible: column.snippetScope
    clip: true
    spacing: 2
    boundsBehavior: Flickable.StopAtBounds
    model: column.snippetScope ? column.appModel.snippets : []
    header: Text {
      objectName: "snippetsTitle"
      leftPadding: 10
      rightPadding: 10
      topPadding: 10
      bottomPadding: 2
      text: "Snippets"
      font.family: Kit.uiFamily
      font.pixelSize: 13
      font.weight: Font.DemiBold
      color: Surf.secondary
    }
    delegate: Rectangle {
      id: snippet
      required property int index
      required property var modelData
      width: snippets.width
      height: 36 + 16
      radius: 12
      color: column.appModel.selectedSnippetID === modelData.id ? Surf.alpha(Surf.accent, 0.22)
                                                                : "transparent"
      Row {
        x: 8
        anchors.verticalCenter: parent.verticalCenter
        spacing: 10
        Rectangle {
          width: 36
          height: 36
          radius: 11
          color: Surf.alpha(Surf.tint("purple"), 0.18)
          SymbolIcon { anchors.centerIn: parent; name: "text.badge.plus"; size: 15; color: Surf.tint("purple") }
        }
        Column {
          anchors.verticalCenter: parent.verticalCenter
          spacing: 1
          width: snippet.width - 16 - 36 - 10 - (cap.visible ? cap.width + 10 : 0)
          Text {
            width: parent.width
            text: snippet.modelData.title
            font.family: Kit.uiFamily
            font.pixelSize: 15
            font.weight: Font.DemiBold
            color: Surf.primary
            elide: Text.ElideRight
            maximumLineCount: 1
            textFormat: Text.PlainText
          }
          Text {
            width: parent.width
            text: snippet.modelData.trigger
            font.family: Kit.monoFamily
            font.pixelSize: 12
            color: Surf.secondary
            elide: Text.ElideRight
            maximumLineCount: 1
            textFormat: Text.PlainText
          }
        }
      }
      Kbd {
        id: cap
        visible: snippet.index < 9
        anchors.right: parent.right
        anchors.rightMargin: 8
        anchors.verticalCenter: parent.verticalCenter
        text: BrowserWords.key("cmd+" + (snippet.index + 1))
      }
      MouseArea {
        anchors.fill: parent
        onClicked: column.appModel.selectedSnippetID = snippet.modelData.id
      }
    }
  }
}
