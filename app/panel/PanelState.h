#pragma once

#include <QObject>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QVariant>

#include <optional>
#include <string>

#include "app/panel/PanelMode.h"
#include "core/model/ClipRecord.h"
#include "core/panel/NotchGeometry.h"
#include "core/panel/ScreenRect.h"

namespace vd {

// What the notch panel shows, for its views: written by the panel
// controller only, read by the views and by paste-next. Main thread only.
class PanelState : public QObject {
  Q_OBJECT
  Q_PROPERTY(QString mode READ modeName NOTIFY modeChanged)
  Q_PROPERTY(QSizeF size READ qsize NOTIFY sizeChanged)
  Q_PROPERTY(double bandHeight READ bandHeight NOTIFY geoChanged)
  Q_PROPERTY(double notchWidth READ notchWidth NOTIFY geoChanged)
  Q_PROPERTY(QRectF screenFrame READ screenFrame NOTIFY geoChanged)
  Q_PROPERTY(QVariant popupClip READ popupClipVariant NOTIFY popupClipChanged)
  Q_PROPERTY(QString qr READ qrVariant NOTIFY qrChanged)
  Q_PROPERTY(bool hasQR READ hasQR NOTIFY qrChanged)
  Q_PROPERTY(int focusTick READ focusTick NOTIFY focusTickChanged)
  Q_PROPERTY(QString exit READ exitName NOTIFY exitChanged)
  Q_PROPERTY(bool solid READ solid NOTIFY solidChanged)
  // The panel's own alerts (PanelPrompt), set once by the controller.
  Q_PROPERTY(QObject* prompt READ prompt CONSTANT)

 public:
  // How a post-copy pop-up leaves.
  enum class PopupExit { none, swipe, fade };

  explicit PanelState(QObject* parent = nullptr) : QObject(parent) {}

  PanelMode mode() const { return mode_; }
  void setMode(PanelMode m);
  ScreenSize size() const { return size_; }
  void setSize(ScreenSize s);
  const NotchGeometry& geo() const { return geo_; }
  void setGeo(const NotchGeometry& g);
  const std::optional<ClipRecord>& popupClip() const { return popupClip_; }
  void setPopupClip(std::optional<ClipRecord> c);
  const std::optional<std::string>& qr() const { return qr_; }
  void setQR(std::optional<std::string> q);
  int focusTick() const { return focusTick_; }
  void bumpFocusTick();
  PopupExit exit() const { return exit_; }
  void setExit(PopupExit e);
  // Whether the surface must be drawn opaque: nothing behind it can show
  // through without a compositor, or Reduce Transparency is on.
  bool solid() const { return solid_; }
  void setSolid(bool s);

  QObject* prompt() const { return prompt_; }
  void setPrompt(QObject* p) { prompt_ = p; }

  static const char* name(PanelMode m);

  QString modeName() const { return name(mode_); }
  QSizeF qsize() const { return {size_.width, size_.height}; }
  double bandHeight() const { return geo_.bandHeight; }
  double notchWidth() const { return geo_.notchWidth; }
  QRectF screenFrame() const;
  QVariant popupClipVariant() const;
  QString qrVariant() const;
  bool hasQR() const { return qr_.has_value(); }
  QString exitName() const;

  // What the pop-up card's views ask of the controller.
  Q_INVOKABLE void popupHover(bool inside) { emit popupHoverAsked(inside); }
  Q_INVOKABLE void dismissPopup() { emit dismissPopupAsked(); }
  Q_INVOKABLE void qrAct(bool open) { emit qrActAsked(open); }

 signals:
  void popupHoverAsked(bool inside);
  void dismissPopupAsked();
  void qrActAsked(bool open);
  void modeChanged();
  void sizeChanged();
  void geoChanged();
  void popupClipChanged();
  void qrChanged();
  void focusTickChanged();
  void exitChanged();
  void solidChanged();

 private:
  PanelMode mode_ = PanelMode::closed;
  ScreenSize size_{186, 32};
  NotchGeometry geo_;
  std::optional<ClipRecord> popupClip_;
  std::optional<std::string> qr_;
  int focusTick_ = 0;
  PopupExit exit_ = PopupExit::none;
  bool solid_ = true;
  QObject* prompt_ = nullptr;
};

}  // namespace vd
