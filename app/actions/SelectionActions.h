#pragma once

#include <QObject>
#include <QPointer>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

#include <vector>

#include "core/model/ClipRecord.h"

namespace vd {

class AppModel;

// What the multi-selection pane does with the selected clips: the listed
// ones, in list order. Ids in the selection that the list no longer shows
// count for nothing, so Diff acts only on exactly two listed clips. Main
// thread only.
class SelectionActions : public QObject {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(QObject* appModel READ appModelObject WRITE setAppModelObject NOTIFY appModelChanged)
  Q_PROPERTY(int count READ count NOTIFY selectionChanged)
  Q_PROPERTY(bool canDiff READ canDiff NOTIFY selectionChanged)
  Q_PROPERTY(QString countLine READ countLine NOTIFY selectionChanged)
  Q_PROPERTY(QString diffTitle READ diffTitle CONSTANT)

 public:
  explicit SelectionActions(QObject* parent = nullptr);

  void setAppModel(AppModel* model);
  // The listed clips whose ids are selected, in list order.
  std::vector<ClipRecord> selected() const;
  int count() const { return int(selected().size()); }
  bool canDiff() const { return count() == 2; }
  // "3 clips selected".
  QString countLine() const;
  // "Diff (Ctrl+D)", the key as this desktop names it.
  QString diffTitle() const;

  Q_INVOKABLE void merge();
  Q_INVOKABLE void diff();
  // Stops at the first append the store refuses: its sentence is the last
  // toast, with no count after it.
  Q_INVOKABLE void queueAll();
  Q_INVOKABLE void remove();

  QObject* appModelObject() const;
  void setAppModelObject(QObject* model);

 signals:
  void appModelChanged();
  void selectionChanged();

 private:
  QPointer<AppModel> model_;
  std::vector<QMetaObject::Connection> connections_;
};

}  // namespace vd
