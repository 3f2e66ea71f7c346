#pragma once

#include <QObject>
#include <QString>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

namespace vd {

// The queue pane's, snippet editor's and permission card's texts for their
// views. Each is worked out from the model's published values handed in,
// so a binding that calls one follows them.
class QueueWords : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_SINGLETON
  Q_PROPERTY(QString snippetHelp READ snippetHelp CONSTANT)
 public:
  explicit QueueWords(QObject* parent = nullptr) : QObject(parent) {}

  // `shortcuts`: the model's display texts of the global shortcuts.
  Q_INVOKABLE QString emptyExplanation(const QVariantMap& shortcuts) const;
  Q_INVOKABLE QString orderLine(int count, bool reversed) const;
  Q_INVOKABLE QString pasteTitle(int count) const;
  // A clip of the model's list as the box shows it; empty for none.
  Q_INVOKABLE QString boxText(const QVariant& clip) const;
  Q_INVOKABLE QString triggerPlaceholder(QObject* model) const;
  QString snippetHelp() const;
  // {symbol, title, text, settingsButton, closesLine} of the model's
  // permission card; null without one.
  Q_INVOKABLE QVariant card(const QVariant& permissionCard) const;
};

}  // namespace vd
