#pragma once

#include <QObject>
#include <QString>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

namespace vd {

// The browser's texts for its views, read from the application model given
// to each call. A binding that calls one names the model properties it
// depends on itself, since the call reads them out of the binding's sight.
class BrowserWords : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_SINGLETON
 public:
  explicit BrowserWords(QObject* parent = nullptr) : QObject(parent) {}

  Q_INVOKABLE QString key(const QString& stored) const;
  // {title, symbol}
  Q_INVOKABLE QVariantMap scopeTitle(QObject* model) const;
  Q_INVOKABLE QString searchPlaceholder(QObject* model) const;
  // {title, sub}
  Q_INVOKABLE QVariantMap emptyState(QObject* model) const;
  Q_INVOKABLE QString firstRunExplanation(QObject* model) const;
  Q_INVOKABLE QString tryItSentence() const;
  // [{key, label}]
  Q_INVOKABLE QVariantList hints(QObject* model, bool shortForm) const;
  // {text, symbol}, or null without a notice.
  Q_INVOKABLE QVariant notice(QObject* model) const;
  // No clip stored, the recent scope, an empty query, the default filter.
  Q_INVOKABLE bool firstRunEmpty(QObject* model) const;
  Q_INVOKABLE bool filterOn(QObject* model) const;
};

}  // namespace vd
