#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

namespace vd {

class PanelState;

// The pop-up card's texts, worked out once for each clip or QR payload the
// panel state shows, for PopupView and QRResult. A clip's thumbnail is
// handed to the thumbnail provider once, under the address in `picture`;
// the view decodes it from there and keeps it.
class PopupCard : public QObject {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(QObject* panelState READ panelState WRITE setPanelState NOTIFY panelStateChanged)
  Q_PROPERTY(bool hasClip READ hasClip NOTIFY clipChanged)
  Q_PROPERTY(QString caption READ caption NOTIFY clipChanged)
  Q_PROPERTY(QString mainLine READ mainLine NOTIFY clipChanged)
  Q_PROPERTY(QString trackingLine READ trackingLine NOTIFY clipChanged)
  Q_PROPERTY(QString picture READ picture NOTIFY clipChanged)
  // What KindIcon reads of the clip: {kind, secret, meta}.
  Q_PROPERTY(QVariantMap iconClip READ iconClip NOTIFY clipChanged)
  Q_PROPERTY(QString qrHeading READ qrHeading NOTIFY qrChanged)
  Q_PROPERTY(bool qrLink READ qrLink NOTIFY qrChanged)
  Q_PROPERTY(bool qrOpenable READ qrOpenable NOTIFY qrChanged)
  Q_PROPERTY(QString qrBefore READ qrBefore NOTIFY qrChanged)
  Q_PROPERTY(QString qrHost READ qrHost NOTIFY qrChanged)
  Q_PROPERTY(QString qrAfter READ qrAfter NOTIFY qrChanged)
  Q_PROPERTY(QString qrCopyTitle READ qrCopyTitle NOTIFY qrChanged)

 public:
  explicit PopupCard(QObject* parent = nullptr);
  ~PopupCard() override;

  QObject* panelState() const;
  void setPanelState(QObject* state);

  bool hasClip() const { return hasClip_; }
  QString caption() const { return caption_; }
  QString mainLine() const { return mainLine_; }
  QString trackingLine() const { return tracking_; }
  QString picture() const { return picture_; }
  QVariantMap iconClip() const { return iconClip_; }
  QString qrHeading() const { return qrHeading_; }
  bool qrLink() const { return qrLink_; }
  bool qrOpenable() const { return qrOpenable_; }
  QString qrBefore() const { return qrBefore_; }
  QString qrHost() const { return qrHost_; }
  QString qrAfter() const { return qrAfter_; }
  QString qrCopyTitle() const { return qrCopyTitle_; }

 signals:
  void panelStateChanged();
  void clipChanged();
  void qrChanged();

 private:
  void readClip();
  void readQR();

  QPointer<PanelState> state_;
  bool hasClip_ = false;
  QString caption_, mainLine_, tracking_, picture_;
  QVariantMap iconClip_;
  QString qrHeading_, qrBefore_, qrHost_, qrAfter_, qrCopyTitle_;
  bool qrLink_ = false, qrOpenable_ = false;
};

}  // namespace vd
