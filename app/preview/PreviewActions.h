#pragma once

#include <QObject>
#include <QString>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

namespace vd {

// What the preview card's controls do, each one model operation on the
// listed clip of the given id; an id no longer listed does nothing.
class PreviewActions : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_SINGLETON
 public:
  explicit PreviewActions(QObject* parent = nullptr) : QObject(parent) {}

  Q_INVOKABLE void addTag(QObject* model, const QVariant& id, const QString& text) const;
  Q_INVOKABLE void removeTag(QObject* model, const QVariant& id, const QString& tag) const;
  Q_INVOKABLE void togglePin(QObject* model, const QVariant& id) const;
  Q_INVOKABLE void keep(QObject* model, const QVariant& id) const;
  Q_INVOKABLE void pasteOriginal(QObject* model, const QVariant& id) const;
  Q_INVOKABLE void copyOriginal(QObject* model, const QVariant& id) const;
};

}  // namespace vd
