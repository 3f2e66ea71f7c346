#pragma once

#include <QAbstractListModel>
#include <QPointer>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <vector>

#include "core/text/LineDiff.h"

namespace vd {

class AppModel;

// The diff sheet's rows for the model's pair, one per line op, for a lazy
// list. A pair holding a secret is not compared at all: the sheet says so
// and no line of either text reaches the view. Main thread only.
class DiffModel : public QAbstractListModel {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(QObject* appModel READ appModelObject WRITE setAppModelObject NOTIFY appModelChanged)
  Q_PROPERTY(QString itemID READ itemID NOTIFY pairChanged)
  Q_PROPERTY(QString notice READ notice NOTIFY pairChanged)
  Q_PROPERTY(int count READ count NOTIFY pairChanged)

 public:
  enum Role { KindRole = Qt::UserRole + 1, LineRole };

  // Texts longer than this many lines are not compared.
  static constexpr std::int64_t kLineCap = 2000;
  static constexpr const char* kSecrets = "Secrets are not compared.";

  explicit DiffModel(QObject* parent = nullptr);

  void setAppModel(AppModel* model);
  // The pair's identity: "<id of a>-<id of b>", empty without a pair.
  const QString& itemID() const { return itemID_; }
  // Shown instead of rows: why the pair is not compared.
  const QString& notice() const { return notice_; }
  int count() const { return int(ops_.size()); }
  const std::vector<LineDiff::Op>& ops() const { return ops_; }

  int rowCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QHash<int, QByteArray> roleNames() const override;

  QObject* appModelObject() const;
  void setAppModelObject(QObject* model);

 signals:
  void appModelChanged();
  void pairChanged();

 private:
  void refresh();

  QPointer<AppModel> model_;
  QMetaObject::Connection connection_;
  QString itemID_;
  QString notice_;
  std::vector<LineDiff::Op> ops_;
};

}  // namespace vd
