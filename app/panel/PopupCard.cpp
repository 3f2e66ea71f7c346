#include "app/panel/PopupCard.h"

#include <QQmlEngine>

#include "app/browser/ClipThumbnails.h"
#include "app/panel/PanelState.h"
#include "core/panel/PopupText.h"
#include "core/panel/QRPayload.h"

namespace vd {
namespace {

QString qs(const std::string& s) { return QString::fromStdString(s); }

}  // namespace

PopupCard::PopupCard(QObject* parent) : QObject(parent) {}

PopupCard::~PopupCard() {
  if (auto* thumbnails = ClipThumbnails::of(qmlEngine(this))) thumbnails->release(this);
}

QObject* PopupCard::panelState() const { return state_.data(); }

void PopupCard::setPanelState(QObject* object) {
  auto* state = qobject_cast<PanelState*>(object);
  if (state == state_) return;
  if (state_) disconnect(state_, nullptr, this, nullptr);
  state_ = state;
  if (state_) {
    connect(state_, &PanelState::popupClipChanged, this, &PopupCard::readClip);
    connect(state_, &PanelState::qrChanged, this, &PopupCard::readQR);
  }
  emit panelStateChanged();
  readClip();
  readQR();
}

void PopupCard::readClip() {
  const std::optional<ClipRecord>* clip = state_ ? &state_->popupClip() : nullptr;
  hasClip_ = clip && clip->has_value();
  caption_ = mainLine_ = tracking_ = picture_ = QString();
  iconClip_.clear();
  ClipThumbnails* thumbnails = ClipThumbnails::of(qmlEngine(this));
  if (thumbnails) thumbnails->release(this);
  if (hasClip_) {
    const ClipRecord& c = **clip;
    caption_ = qs(PopupText::caption(c));
    mainLine_ = qs(PopupText::mainLine(c));
    tracking_ = qs(PopupText::trackingLine(c).value_or(""));
    iconClip_ = {{"kind", rawValue(c.kind)}, {"secret", c.secret}, {"meta", qs(c.meta)}};
    if (c.kind == ClipKind::image && c.thumbnail && !c.thumbnail->empty() && thumbnails) {
      const QByteArray bytes(reinterpret_cast<const char*>(c.thumbnail->data()), qsizetype(c.thumbnail->size()));
      const QString key = ClipThumbnails::keyFor(c.id, bytes);
      thumbnails->hold(this, {{key, bytes}});
      picture_ = QStringLiteral("image://") + ClipThumbnails::kProviderName + u'/' + key;
    }
  }
  emit clipChanged();
}

void PopupCard::readQR() {
  const std::string payload = state_ && state_->qr() ? *state_->qr() : std::string();
  const QRPayload::Shown shown = QRPayload::shown(payload);
  qrHeading_ = qs(QRPayload::heading(payload));
  qrLink_ = QRPayload::isLink(payload);
  qrOpenable_ = QRPayload::openable(payload).has_value();
  qrBefore_ = qs(shown.before);
  qrHost_ = qs(shown.host);
  qrAfter_ = qs(shown.after);
  qrCopyTitle_ = qs(QRPayload::copyTitle(payload));
  emit qrChanged();
}

}  // namespace vd
