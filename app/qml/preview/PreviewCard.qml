// The card of one clip: its header at the top, its content in all the
// height the others leave, the secret footer and the cleaned-link note
// when they apply, and the paste-as and action rows at the bottom.
import QtQuick
import Vandrel

CardSurface {
  id: card
  required property Item pane
  required property QtObject appModel
  property var clip: null

  // Worked out again on every reload and every housekeeping pass, which
  // moves the ages.
  property int tick: 0
  Connections {
    target: card.appModel
    function onHousekept() { card.tick++ }
  }
  readonly property var words: {
    appModel.clips; tick
    return clip ? PreviewWords.card(appModel, clip.id, pane.reveal) : ({})
  }

  Item {
    id: inside
    anchors.fill: parent
    anchors.margins: 14
    visible: card.clip !== null

    PreviewHeader {
      id: header
      objectName: "previewHeader"
      width: parent.width
      pane: card.pane
      appModel: card.appModel
      clip: card.clip
      words: card.words
    }

    PreviewContent {
      objectName: "previewContent"
      y: header.height + 10
      width: parent.width
      height: Math.max(0, below.y - 10 - y)
      pane: card.pane
      appModel: card.appModel
      clip: card.clip
      words: card.words
    }

    // The notes, then the action row with its paste-as choices, from the
    // bottom edge up.
    Column {
      id: below
      width: parent.width
      anchors.bottom: parent.bottom
      spacing: 10

      SecretFooter {
        objectName: "secretFooter"
        visible: !!card.clip && card.clip.secret && !!card.words.footer
        width: parent.width
        appModel: card.appModel
        clip: card.clip
        footer: card.words.footer || ({})
      }

      CleanedLinkNote {
        objectName: "cleanedNote"
        pane: card.pane
        visible: !!card.clip && card.words.original !== undefined
        width: parent.width
        appModel: card.appModel
        clip: card.clip
        words: card.words
      }

      // The paste-as choices and Copy, Add to queue, Tools and Paste.
      ActionRow {
        objectName: "actionRow"
        width: parent.width
        height: implicitHeight
        appModel: card.appModel
        clip: card.clip
      }
    }
  }
}
