// The row at the top of the open panel: the scope button, the search field
// with the paste target, the filter button and the queue button.
import QtQuick
import Vandrel

Item {
  id: header
  required property QtObject appModel
  // The search field's focus, kept by the main view.
  property alias field: search
  implicitHeight: 40

  readonly property var scopeTitle: { appModel.scope; appModel.boards; return BrowserWords.scopeTitle(appModel) }
  readonly property string placeholder: { appModel.scope; appModel.totalCount; return BrowserWords.searchPlaceholder(appModel) }
  readonly property bool filterOn: { appModel.filter; return BrowserWords.filterOn(appModel) }
  readonly property bool inQueue: appModel.scope.kind === "queue"
  readonly property var target: appModel.pasteTarget

  component Capsule: Rectangle {
    height: 40
    radius: 20
    color: Surf.alpha(Surf.primary, 0.07 / Surf.primary.a)
  }

  Row {
    anchors.fill: parent
    spacing: 10

    Capsule {
      id: scopeButton
      objectName: "scopeButton"
      width: scopeLabel.implicitWidth + 28
      Row {
        id: scopeLabel
        anchors.centerIn: parent
        spacing: 6
        SymbolIcon { anchors.verticalCenter: parent.verticalCenter; name: header.scopeTitle.symbol; size: 14; color: Surf.primary }
        Text {
          anchors.verticalCenter: parent.verticalCenter
          text: header.scopeTitle.title
          font.family: Kit.uiFamily
          font.pixelSize: 14
          font.weight: Font.DemiBold
          color: Surf.primary
          textFormat: Text.PlainText
        }
        SymbolIcon { anchors.verticalCenter: parent.verticalCenter; name: "chevron.down"; size: 10; color: Surf.primary }
      }
      Accessible.role: Accessible.Button
      Accessible.name: "Show: " + header.scopeTitle.title
      MouseArea {
        anchors.fill: parent
        onClicked: header.appModel.panelMenu = header.appModel.panelMenu === "scope" ? "" : "scope"
      }
    }

    Capsule {
      id: field
      objectName: "searchField"
      width: parent.width - scopeButton.width - filterButton.width - queueButton.width - 30
      Row {
        anchors.fill: parent
        anchors.leftMargin: 14
        anchors.rightMargin: 14
        spacing: 8
        SymbolIcon {
          anchors.verticalCenter: parent.verticalCenter
          name: "magnifyingglass"
          size: 17
        }
        Item {
          width: parent.width - 17 - 8 - (badge.visible ? badge.width + 8 : 0)
          height: parent.height
          Text {
            objectName: "placeholder"
            visible: header.appModel.query.length === 0
            anchors.verticalCenter: parent.verticalCenter
            width: parent.width
            text: header.placeholder
            font.family: Kit.uiFamily
            font.pixelSize: 17
            color: Surf.secondary
            elide: Text.ElideRight
            maximumLineCount: 1
            Accessible.ignored: true
          }
          TextInput {
            id: search
            objectName: "search"
            anchors.verticalCenter: parent.verticalCenter
            width: parent.width
            clip: true
            font.family: Kit.uiFamily
            font.pixelSize: 17
            color: Surf.primary
            selectionColor: Surf.alpha(Surf.accent, 0.5)
            selectByMouse: true
            text: header.appModel.query
            // Each edit is the model's query; the main view reloads on it.
            onTextEdited: header.appModel.query = text
            Accessible.role: Accessible.EditableText
            Accessible.name: header.placeholder
          }
        }
        Rectangle {
          id: badge
          objectName: "pasteTarget"
          visible: !!header.target && !!header.target.name
          anchors.verticalCenter: parent.verticalCenter
          width: badgeRow.implicitWidth + 20
          height: badgeRow.implicitHeight + 10
          radius: height / 2
          color: Qt.rgba(1, 1, 1, 0.14)
          Row {
            id: badgeRow
            anchors.centerIn: parent
            spacing: 5
            AppBadge {
              anchors.verticalCenter: parent.verticalCenter
              bundle: badge.visible && header.target.bundleID ? header.target.bundleID : undefined
              name: badge.visible ? header.target.name : undefined
              size: 16
              Accessible.ignored: true
            }
            Text {
              objectName: "pasteTargetText"
              anchors.verticalCenter: parent.verticalCenter
              text: badge.visible ? "Paste into " + header.target.name : ""
              font.family: Kit.uiFamily
              font.pixelSize: 13
              font.weight: Font.DemiBold
              color: Surf.primary
              textFormat: Text.PlainText
            }
          }
        }
      }
    }

    Capsule {
      id: filterButton
      objectName: "filterButton"
      width: filterLabel.implicitWidth + 28
      color: header.filterOn ? Surf.alpha(Surf.accent, 0.35) : Surf.alpha(Surf.primary, 0.07 / Surf.primary.a)
      Row {
        id: filterLabel
        anchors.centerIn: parent
        spacing: 6
        SymbolIcon { anchors.verticalCenter: parent.verticalCenter; name: "line.3.horizontal.decrease"; size: 14; color: Surf.primary }
        Text {
          anchors.verticalCenter: parent.verticalCenter
          text: header.filterOn ? "Filtered" : "Filter"
          font.family: Kit.uiFamily
          font.pixelSize: 14
          font.weight: Font.DemiBold
          color: Surf.primary
        }
        SymbolIcon { anchors.verticalCenter: parent.verticalCenter; name: "chevron.down"; size: 10; color: Surf.primary }
      }
      Accessible.role: Accessible.Button
      Accessible.name: header.filterOn ? "Filter clips, a filter is on" : "Filter clips"
      MouseArea {
        anchors.fill: parent
        onClicked: header.appModel.panelMenu = header.appModel.panelMenu === "filter" ? "" : "filter"
      }
    }

    Capsule {
      id: queueButton
      objectName: "queueButton"
      width: queueLabel.implicitWidth + 28
      color: header.inQueue ? Surf.alpha(Surf.accent, 0.35) : Surf.alpha(Surf.primary, 0.07 / Surf.primary.a)
      Row {
        id: queueLabel
        anchors.centerIn: parent
        spacing: 6
        SymbolIcon { anchors.verticalCenter: parent.verticalCenter; name: "list.number"; size: 14; color: Surf.primary }
        Text {
          anchors.verticalCenter: parent.verticalCenter
          text: "Queue"
          font.family: Kit.uiFamily
          font.pixelSize: 14
          font.weight: Font.DemiBold
          color: Surf.primary
        }
        Rectangle {
          objectName: "queueCount"
          visible: header.appModel.queue.length > 0
          anchors.verticalCenter: parent.verticalCenter
          width: count.implicitWidth + 14
          height: count.implicitHeight + 4
          radius: height / 2
          color: header.inQueue ? Surf.accent : Qt.rgba(1, 1, 1, 0.20)
          Text {
            id: count
            anchors.centerIn: parent
            text: header.appModel.queue.length
            font.family: Kit.uiFamily
            font.pixelSize: 12
            font.bold: true
            color: Surf.primary
          }
        }
      }
      Accessible.role: Accessible.Button
      Accessible.name: "Queue"
      MouseArea {
        anchors.fill: parent
        onClicked: header.appModel.scope = { kind: header.inQueue ? "recent" : "queue" }
      }
    }
  }
}
