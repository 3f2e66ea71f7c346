// An image clip: its picture, decoded off the main thread (its thumbnail
// stands in until then), and below it the QR code's payload or the
// recognised text.
import QtQuick
import QtQuick.Window
import Qt5Compat.GraphicalEffects
import Vandrel

Item {
  id: view
  objectName: "imageView"
  required property QtObject appModel
  property var clip: null
  property var words: ({})

  readonly property string source: clip ? PreviewWords.imageSource(appModel, clip.id) : ""
  readonly property bool hasQR: words.qr !== undefined && words.qr !== null
  readonly property bool hasPicture: full.status === Image.Ready || thumb.status === Image.Ready
  Component.onDestruction: PreviewWords.noImageShown(appModel)

  Item {
    id: box
    objectName: "pictureBox"
    width: parent.width
    height: parent.height - (line.visible ? line.height + 8 : 0)
    visible: view.hasPicture

    Item {
      id: pictures
      anchors.fill: parent
      visible: false
      Image {
        id: thumb
        anchors.fill: parent
        visible: full.status !== Image.Ready
        source: view.source === "" ? "" : view.source + "/thumb"
        sourceSize: full.sourceSize
        fillMode: Image.PreserveAspectFit
        asynchronous: true
        cache: false
        smooth: true
      }
      Image {
        id: full
        objectName: "picture"
        anchors.fill: parent
        source: view.source
        // Decoded and scaled off the main thread to the device pixels the
        // box covers.
        sourceSize: Qt.size(Math.ceil(box.width * Screen.devicePixelRatio),
                            Math.ceil(box.height * Screen.devicePixelRatio))
        fillMode: Image.PreserveAspectFit
        asynchronous: true
        cache: false
        smooth: true
      }
    }
    Rectangle {
      id: shape
      anchors.fill: parent
      radius: 14
      visible: false
    }
    OpacityMask {
      anchors.fill: parent
      source: pictures
      maskSource: shape
    }
    Rectangle {
      anchors.fill: parent
      radius: 14
      color: "transparent"
      border.width: 0.5
      border.color: Surf.alpha(Surf.primary, 0.08 / Surf.primary.a)
    }
  }

  Item {
    id: line
    objectName: "imageLine"
    visible: view.hasQR || (view.words.ocr || "") !== ""
    width: parent.width
    height: view.hasQR ? qrRow.height : ocrText.height
    // Under the picture, or alone in the middle without one.
    y: view.hasPicture ? parent.height - height : (parent.height - height) / 2

    Row {
      id: qrRow
      visible: view.hasQR
      anchors.horizontalCenter: parent.horizontalCenter
      width: Math.min(implicitWidth, parent.width)
      spacing: 5
      SymbolIcon { name: "qrcode"; size: 11; color: Surf.accent; anchors.verticalCenter: parent.verticalCenter }
      Text {
        objectName: "qrPayload"
        anchors.verticalCenter: parent.verticalCenter
        width: Math.min(implicitWidth, line.width - 16)
        text: view.hasQR ? view.words.qr : ""
        font.family: Kit.uiFamily
        font.pixelSize: 12
        font.weight: Font.Medium
        color: Surf.accent
        elide: Text.ElideRight
        maximumLineCount: 1
      }
    }
    Text {
      id: ocrText
      objectName: "ocrText"
      visible: !view.hasQR
      width: parent.width
      horizontalAlignment: Text.AlignHCenter
      text: view.hasQR ? "" : (view.words.ocr || "")
      font.family: Kit.uiFamily
      font.pixelSize: 12
      color: Surf.secondary
      wrapMode: Text.Wrap
      maximumLineCount: 2
      elide: Text.ElideRight
    }
  }
}
