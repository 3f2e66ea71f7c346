#pragma once

#include <QObject>
#include <QString>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

#include <optional>

#include "core/model/ClipRecord.h"

namespace vd {

class AppModel;

// The preview card's texts for its views, worked out from the model's own
// record of the clip. A binding that calls one names the model properties
// it depends on itself, since the call reads them out of the binding's
// sight.
class PreviewWords : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_SINGLETON
 public:
  explicit PreviewWords(QObject* parent = nullptr) : QObject(parent) {}

  // The listed clip (or one-time code) of that id.
  static std::optional<ClipRecord> clipOf(QObject* model, const QVariant& id);

  // Everything the card shows of the clip, by section: title, sourceLine,
  // mask, hint, oneTimeCode, text (what the text and code views lay out),
  // qr (or null), ocr, files [{name, folder}], host, pathLine (or null),
  // linkText, swatch (a colour, or null), footer {symbol, text, oneTimeCode,
  // keep}. Empty for an id that is not listed.
  Q_INVOKABLE QVariantMap card(QObject* model, const QVariant& id, bool reveal) const;
  // The address of an image clip's picture, which the image provider
  // decodes off the main thread; it also keeps that picture cached while
  // the card shows it. Empty for other kinds.
  Q_INVOKABLE QString imageSource(QObject* model, const QVariant& id) const;
  // The card of another clip, or none: nothing is kept on show.
  Q_INVOKABLE void noImageShown(QObject* model) const;
};

}  // namespace vd
