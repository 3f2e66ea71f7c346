#pragma once

#include <QObject>
#include <QString>

#include <memory>

#include "app/panel/PanelService.h"

class QQmlEngine;
class QQuickWindow;

namespace vd {

class AppModel;
class Workspace;

// A plain panel that stands in until the real one exists: a window at the
// top centre of the screen that bypasses the window manager and holds the
// keyboard while it is open, so the application in front stays the paste
// target. It shows a search field and the newest clips' titles; Esc closes
// it. Main thread only.
class StandInPanel final : public QObject, public PanelService {
  Q_OBJECT
  Q_PROPERTY(QString qrPayload READ qrPayload NOTIFY qrPayloadChanged)
 public:
  static constexpr int kWidth = 640;
  static constexpr int kHeight = 420;
  static constexpr const char* kTitle = "Vandrel";

  explicit StandInPanel(Workspace& workspace, QObject* parent = nullptr);

  // The model it shows; set once it exists, before setup().
  void setModel(AppModel* model) { model_ = model; }
  ~StandInPanel() override;

  void popup(const ClipRecord& record) override;
  void close(bool animated) override;
  void setup() override;
  void open(std::optional<PermissionCard> card) override;
  void toggle() override;
  void showQR(const std::string& payload) override;
  PanelMode mode() const override { return mode_; }

  QQuickWindow* window() const { return window_; }
  QString qrPayload() const { return qr_; }

  // Esc in the panel.
  Q_INVOKABLE void dismiss() { close(true); }

 signals:
  void qrPayloadChanged();
  void modeChanged();

 private:
  void show();
  void grabKeyboard(int tries);

  AppModel* model_ = nullptr;
  Workspace& workspace_;
  std::unique_ptr<QQmlEngine> engine_;
  QQuickWindow* window_ = nullptr;
  PanelMode mode_ = PanelMode::closed;
  QString qr_;
};

}  // namespace vd
