#include "app/panel/PanelState.h"

#include "app/model/AppModel.h"

namespace vd {

const char* PanelState::name(PanelMode m) {
  switch (m) {
    case PanelMode::closed: return "closed";
    case PanelMode::popup: return "popup";
    case PanelMode::open: return "open";
  }
  return "closed";
}

void PanelState::setMode(PanelMode m) {
  if (m == mode_) return;
  mode_ = m;
  emit modeChanged();
}

void PanelState::setSize(ScreenSize s) {
  if (s == size_) return;
  size_ = s;
  emit sizeChanged();
}

void PanelState::setGeo(const NotchGeometry& g) {
  if (g == geo_) return;
  geo_ = g;
  emit geoChanged();
}

void PanelState::setPopupClip(std::optional<ClipRecord> c) {
  if (c == popupClip_) return;
  popupClip_ = std::move(c);
  emit popupClipChanged();
}

void PanelState::setQR(std::optional<std::string> q) {
  if (q == qr_) return;
  qr_ = std::move(q);
  emit qrChanged();
}

void PanelState::bumpFocusTick() {
  ++focusTick_;
  emit focusTickChanged();
}

void PanelState::setExit(PopupExit e) {
  if (e == exit_) return;
  exit_ = e;
  emit exitChanged();
}

void PanelState::setSolid(bool s) {
  if (s == solid_) return;
  solid_ = s;
  emit solidChanged();
}

QRectF PanelState::screenFrame() const {
  const ScreenRect& f = geo_.screenFrame;
  return {f.x, f.y, f.width, f.height};
}

QVariant PanelState::popupClipVariant() const {
  return popupClip_ ? QVariant(AppModel::toVariant(*popupClip_)) : QVariant();
}

QString PanelState::qrVariant() const { return qr_ ? QString::fromStdString(*qr_) : QString(); }

QString PanelState::exitName() const {
  switch (exit_) {
    case PopupExit::none: return "none";
    case PopupExit::swipe: return "swipe";
    case PopupExit::fade: return "fade";
  }
  return "none";
}

}  // namespace vd
