#include "app/actions/DiffModel.h"

#include "app/model/AppModel.h"

namespace vd {

DiffModel::DiffModel(QObject* parent) : QAbstractListModel(parent) {}

QObject* DiffModel::appModelObject() const { return model_.data(); }
void DiffModel::setAppModelObject(QObject* model) { setAppModel(qobject_cast<AppModel*>(model)); }

void DiffModel::setAppModel(AppModel* model) {
  if (model_ == model) return;
  disconnect(connection_);
  model_ = model;
  if (model_) connection_ = connect(model_, &AppModel::diffPairChanged, this, [this] { refresh(); });
  emit appModelChanged();
  refresh();
}

void DiffModel::refresh() {
  beginResetModel();
  ops_.clear();
  itemID_.clear();
  notice_.clear();
  if (model_ && model_->diffPair()) {
    const auto& [a, b] = *model_->diffPair();
    itemID_ = QString::number(a.id) + "-" + QString::number(b.id);
    if (a.secret || b.secret)
      notice_ = kSecrets;
    else
      ops_ = LineDiff::diff(a.text, b.text, kLineCap);
  }
  endResetModel();
  emit pairChanged();
}

int DiffModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : int(ops_.size()); }

QVariant DiffModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() < 0 || index.row() >= int(ops_.size())) return {};
  const LineDiff::Op& op = ops_[std::size_t(index.row())];
  switch (role) {
    case KindRole:
      return op.kind == LineDiff::Op::Kind::added     ? QStringLiteral("added")
             : op.kind == LineDiff::Op::Kind::removed ? QStringLiteral("removed")
                                                      : QStringLiteral("same");
    case LineRole: {
      const char* mark = op.kind == LineDiff::Op::Kind::added ? "+ " : op.kind == LineDiff::Op::Kind::removed ? "- " : "  ";
      return QString::fromLatin1(mark) + QString::fromStdString(op.line);
    }
    default:
      return {};
  }
}

QHash<int, QByteArray> DiffModel::roleNames() const { return {{KindRole, "kind"}, {LineRole, "line"}}; }

}  // namespace vd
