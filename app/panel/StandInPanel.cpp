#include "app/panel/StandInPanel.h"

#include <QGuiApplication>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QScreen>
#include <QTimer>

#include "app/model/AppModel.h"
#include "platform/Workspace.h"

namespace vd {
namespace {

constexpr const char* kOwnID = "com.vandrel.app";

// Titles, never the text, of a secret; the first line of anything long.
const char* kView = R"QML(
import QtQuick
Rectangle {
  id: root
  color: "#202227"
  border.color: "#3a3d44"
  Column {
    anchors.fill: parent
    anchors.margins: 14
    spacing: 10
    Rectangle {
      width: parent.width; height: 40; radius: 6; color: "#2c2f36"
      TextInput {
        id: field
        objectName: "search"
        anchors.fill: parent; anchors.margins: 10
        color: "#f0f0f0"; font.pixelSize: 18
        focus: true
        text: appModel.query
        onTextEdited: { appModel.query = text; appModel.reload() }
        Keys.onEscapePressed: panel.dismiss()
        Text {
          visible: field.text.length === 0
          text: "Search clips"
          color: "#8a8f99"; font.pixelSize: 18
        }
      }
    }
    Text {
      visible: panel.qrPayload.length > 0
      width: parent.width
      text: panel.qrPayload
      color: "#f0f0f0"; font.pixelSize: 16; wrapMode: Text.WrapAnywhere
    }
    // Shortcuts that could not be bound, so the user learns why a key
    // does nothing.
    Repeater {
      model: Object.keys(appModel.hotkeyErrors).map(function (k) { return appModel.hotkeyErrors[k] })
      Text { text: modelData; color: "#ffa94d"; font.pixelSize: 15 }
    }
    Text {
      visible: list.count === 0 && panel.qrPayload.length === 0
      text: "No clips yet"
      color: "#8a8f99"; font.pixelSize: 16
    }
    ListView {
      id: list
      objectName: "clips"
      width: parent.width; height: parent.height - 50
      clip: true
      model: appModel.clips
      delegate: Rectangle {
        width: ListView.view.width; height: 34
        color: modelData.id === appModel.selection ? "#3b5bdb" : "transparent"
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
)QML";

}  // namespace

StandInPanel::StandInPanel(Workspace& workspace, QObject* parent) : QObject(parent), workspace_(workspace) {}

StandInPanel::~StandInPanel() { delete window_; }

void StandInPanel::setup() {
  if (window_ || !model_) return;
  engine_ = std::make_unique<QQmlEngine>();
  engine_->rootContext()->setContextProperty("appModel", model_);
  engine_->rootContext()->setContextProperty("panel", this);
  window_ = new QQuickWindow;
  window_->setTitle(kTitle);
  window_->setFlags(Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint |
                    Qt::X11BypassWindowManagerHint);
  window_->resize(kWidth, kHeight);
  QQmlComponent component(engine_.get());
  component.setData(kView, QUrl());
  auto* root = qobject_cast<QQuickItem*>(component.create());
  if (!root) {
    qWarning("panel view: %s", qPrintable(component.errorString()));
    return;
  }
  root->setParentItem(window_->contentItem());
  root->setSize(QSizeF(kWidth, kHeight));
}

void StandInPanel::show() {
  if (!window_) setup();
  if (!window_) return;
  QScreen* screen = QGuiApplication::primaryScreen();
  const QRect area = screen ? screen->availableGeometry() : QRect(0, 0, kWidth, kHeight);
  window_->setPosition(area.x() + (area.width() - kWidth) / 2, area.y());
  window_->show();
  grabKeyboard(0);
  if (auto* field = window_->findChild<QQuickItem*>("search")) field->forceActiveFocus();
}

void StandInPanel::grabKeyboard(int tries) {
  // The server refuses a grab on a window it has not mapped yet.
  if (mode_ == PanelMode::closed || !window_ || !window_->isVisible()) return;
  if (window_->setKeyboardGrabEnabled(true) || tries >= 20) return;
  QTimer::singleShot(10, this, [this, tries] { grabKeyboard(tries + 1); });
}

void StandInPanel::open(std::optional<PermissionCard> card) {
  if (!model_) return;
  if (mode_ == PanelMode::open) {
    if (card) model_->setPermissionCard(card);
    return;
  }
  if (mode_ == PanelMode::popup) close(false);
  // Our own window in front is no paste target: the earlier one stays.
  auto front = workspace_.frontmostApplication();
  if (front && front->bundleID.value_or("") != kOwnID) model_->setRunningApp(front);
  model_->setPermissionCard(card);
  model_->setQuery("");
  model_->setShowPasteAs(false);
  model_->setScope(Scope::recent());
  model_->setFilter(ClipFilter{});
  model_->setSelection(std::nullopt);
  model_->setMulti({});
  model_->reload();
  mode_ = PanelMode::open;
  show();
  emit modeChanged();
}

void StandInPanel::close(bool) {
  if (mode_ == PanelMode::closed) return;
  if (window_) {
    window_->setKeyboardGrabEnabled(false);
    window_->hide();
  }
  mode_ = PanelMode::closed;
  if (!qr_.isEmpty()) {
    qr_.clear();
    emit qrPayloadChanged();
  }
  emit modeChanged();
}

void StandInPanel::toggle() {
  if (mode_ == PanelMode::open) {
    close(true);
  } else {
    open(std::nullopt);
  }
}

void StandInPanel::popup(const ClipRecord&) {
  // The stand-in has no pop-up card.
}

void StandInPanel::showQR(const std::string& payload) {
  close(false);
  qr_ = QString::fromStdString(payload);
  emit qrPayloadChanged();
  mode_ = PanelMode::popup;
  show();
  emit modeChanged();
}

}  // namespace vd
