// The clip's content by its kind, or the mask of a hidden secret.
import QtQuick
import QtQuick.Controls as C
import Vandrel

Item {
  id: content
  required property Item pane
  required property QtObject appModel
  property var clip: null
  property var words: ({})

  // Kinds by their raw values.
  readonly property int kind: clip ? clip.kind : 0
  readonly property string view: !clip ? ""
      : words.masked ? "masked"
      : kind === 0 || kind === 1 ? "text"
      : kind === 6 || kind === 7 ? "code"
      : kind === 2 ? "image"
      : kind === 3 ? "files"
      : kind === 4 ? "color"
      : "link"

  Loader {
    anchors.fill: parent
    sourceComponent: content.view === "masked" ? masked
        : content.view === "text" ? textView
        : content.view === "code" ? codeView
        : content.view === "image" ? imageView
        : content.view === "files" ? fileList
        : content.view === "color" ? colorView
        : content.view === "link" ? linkView : null
  }

  Component {
    id: masked
    Item {
      objectName: "maskedView"
      Column {
        id: maskColumn
        width: parent.width
        anchors.verticalCenter: parent.verticalCenter
        spacing: 14
        Text {
          objectName: "mask"
          anchors.horizontalCenter: parent.horizontalCenter
          text: content.words.mask || ""
          font.family: Kit.monoFamily
          font.pixelSize: 30
          font.bold: true
          font.letterSpacing: 2
          color: Surf.primary
          Accessible.ignored: true
        }
        Rectangle {
          anchors.horizontalCenter: parent.horizontalCenter
          width: hintRow.implicitWidth + 20
          height: hintRow.implicitHeight + 10
          radius: height / 2
          color: Surf.well
          Row {
            id: hintRow
            anchors.centerIn: parent
            spacing: 6
            SymbolIcon { name: "eye.slash"; size: 12; color: Surf.secondary; anchors.verticalCenter: parent.verticalCenter }
            Text {
              objectName: "maskHint"
              anchors.verticalCenter: parent.verticalCenter
              text: content.words.hint || ""
              font.family: Kit.uiFamily
              font.pixelSize: 12
              font.weight: Font.Medium
              color: Surf.secondary
            }
          }
        }
        PillButtonStyle {
          objectName: "revealButton"
          anchors.horizontalCenter: parent.horizontalCenter
          text: "Reveal"
          symbol: "eye"
          prominent: true
          onClicked: content.pane.reveal = true
        }
      }
    }
  }

  Component {
    id: textView
    C.ScrollView {
      objectName: "textView"
      clip: true
      C.ScrollBar.vertical.policy: C.ScrollBar.AsNeeded
      contentWidth: availableWidth
      TextEdit {
        objectName: "contentText"
        width: parent.width
        leftPadding: 6
        rightPadding: 6
        topPadding: 4
        text: content.words.text || ""
        textFormat: TextEdit.PlainText
        readOnly: true
        selectByMouse: true
        wrapMode: TextEdit.Wrap
        font.family: Kit.uiFamily
        font.pixelSize: 19
        color: Surf.primary
        selectionColor: Surf.alpha(Surf.accent, 0.35)
        activeFocusOnPress: false
      }
    }
  }

  Component {
    id: codeView
    Rectangle {
      objectName: "codeView"
      radius: 14
      color: Surf.well
      C.ScrollView {
        anchors.fill: parent
        clip: true
        contentWidth: availableWidth
        TextEdit {
          objectName: "contentText"
          width: parent.width
          padding: 14
          text: content.words.text || ""
          textFormat: TextEdit.PlainText
          readOnly: true
          selectByMouse: true
          wrapMode: TextEdit.WrapAnywhere
          font.family: Kit.monoFamily
          font.pixelSize: 14
          color: Surf.primary
          selectionColor: Surf.alpha(Surf.accent, 0.35)
          activeFocusOnPress: false
        }
      }
    }
  }

  Component {
    id: imageView
    PreviewImage {
      appModel: content.appModel
      clip: content.clip
      words: content.words
    }
  }

  Component {
    id: fileList
    PreviewFiles { files: content.words.files || [] }
  }

  Component {
    id: colorView
    Column {
      objectName: "colorView"
      spacing: 12
      Rectangle {
        objectName: "swatch"
        width: parent.width
        height: Math.max(0, parent.height - 2 * parent.spacing - hex.height - rgb.height)
        radius: 18
        color: content.words.swatch !== undefined && content.words.swatch !== null ? content.words.swatch
                                                                                   : Surf.tint("gray")
        border.width: 0.5
        border.color: Surf.alpha(Surf.primary, 0.08 / Surf.primary.a)
      }
      TextEdit {
        id: hex
        objectName: "colorText"
        width: parent.width
        text: content.words.text || ""
        readOnly: true
        selectByMouse: true
        activeFocusOnPress: false
        wrapMode: TextEdit.WrapAnywhere
        font.family: Kit.monoFamily
        font.pixelSize: 28
        font.weight: Font.DemiBold
        color: Surf.primary
      }
      Text {
        id: rgb
        width: parent.width
        text: content.clip ? content.clip.meta : ""
        font.family: Kit.uiFamily
        font.pixelSize: 12
        color: Surf.secondary
        elide: Text.ElideRight
      }
    }
  }

  Component {
    id: linkView
    Item {
      objectName: "linkView"
      Column {
        x: 6
        width: parent.width - 12
        anchors.verticalCenter: parent.verticalCenter
        spacing: 12
        Text {
          objectName: "linkHost"
          width: parent.width
          text: content.words.host || ""
          font.family: Kit.uiFamily
          font.pixelSize: 34
          font.weight: Font.DemiBold
          color: Surf.primary
          fontSizeMode: Text.HorizontalFit
          minimumPixelSize: 17
          elide: Text.ElideRight
          maximumLineCount: 1
        }
        Text {
          objectName: "linkPath"
          visible: content.words.pathLine !== undefined && content.words.pathLine !== null
          width: parent.width
          text: visible ? content.words.pathLine : ""
          font.family: Kit.uiFamily
          font.pixelSize: 15
          color: Surf.secondary
          wrapMode: Text.WrapAnywhere
          maximumLineCount: 2
          elide: Text.ElideRight
        }
        Column {
          width: parent.width
          spacing: 6
          Text {
            objectName: "linkCaption"
            text: content.words.linkCaption || ""
            font.family: Kit.uiFamily
            font.pixelSize: 12
            font.weight: Font.DemiBold
            color: Surf.secondary
          }
          Rectangle {
            width: parent.width
            height: Math.min(linkText.implicitHeight, 120) + 24
            radius: 14
            color: Surf.well
            clip: true
            TextEdit {
              id: linkText
              objectName: "linkText"
              x: 12
              y: 12
              width: parent.width - 24
              text: content.words.linkText || ""
              readOnly: true
              selectByMouse: true
              activeFocusOnPress: false
              wrapMode: TextEdit.WrapAnywhere
              font.family: Kit.monoFamily
              font.pixelSize: 13
              color: Surf.primary
            }
          }
        }
      }
    }
  }
}
