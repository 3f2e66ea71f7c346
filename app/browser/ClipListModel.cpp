#include "app/browser/ClipListModel.h"

#include <QBuffer>
#include <QDateTime>
#include <QImageReader>
#include <QQmlEngine>

#include "app/browser/BrowserTexts.h"
#include "app/browser/ClipSections.h"
#include "app/browser/ClipSelection.h"
#include "app/browser/ClipThumbnails.h"
#include "app/browser/RowText.h"
#include "app/model/AppModel.h"
#include "core/capture/Color.h"

namespace vd {
namespace {

QString text(const std::optional<std::string>& s) { return s ? QString::fromStdString(*s) : QString(); }

// Whether the bytes say they are a picture of a sensible size; the row
// still falls back to the kind icon when decoding them fails.
bool looksLikePicture(const Bytes& bytes) {
  QByteArray data = QByteArray::fromRawData(reinterpret_cast<const char*>(bytes.data()), qsizetype(bytes.size()));
  QBuffer buffer(&data);
  buffer.open(QIODevice::ReadOnly);
  QImageReader reader(&buffer);
  const QSize s = reader.size();
  return reader.canRead() && s.isValid() && !s.isEmpty() && s.width() <= ClipThumbnails::kMaxEdge &&
         s.height() <= ClipThumbnails::kMaxEdge;
}

}  // namespace

ClipListModel::ClipListModel(QObject* parent) : QAbstractListModel(parent) {}

ClipListModel::~ClipListModel() {
  if (thumbnails_) thumbnails_->release(this);
}

void ClipListModel::setModel(AppModel* model) {
  if (model_ == model) return;
  for (auto& c : connections_) disconnect(c);
  connections_.clear();
  model_ = model;
  if (model_) {
    auto rebuild = [this] { refresh(); };
    connections_.push_back(connect(model_, &AppModel::clipsChanged, this, rebuild));
    connections_.push_back(connect(model_, &AppModel::scopeChanged, this, rebuild));
    connections_.push_back(connect(model_, &AppModel::housekept, this, rebuild));
    connections_.push_back(connect(model_, &AppModel::selectionChanged, this, [this] { updateSelection(); }));
    connections_.push_back(connect(model_, &AppModel::multiChanged, this, [this] { updateSelection(); }));
  }
  refresh();
  emit appModelChanged();
}

QObject* ClipListModel::appModelObject() const { return model_.data(); }
void ClipListModel::setAppModelObject(QObject* model) { setModel(qobject_cast<AppModel*>(model)); }

void ClipListModel::setSuggestLabels(bool on) {
  if (suggestLabels_ == on) return;
  suggestLabels_ = on;
  refresh();
  emit suggestLabelsChanged();
}

void ClipListModel::setNow(std::function<Date()> now) {
  now_ = std::move(now);
  refresh();
}

void ClipListModel::setThumbnails(ClipThumbnails* thumbnails) {
  if (thumbnails_ && thumbnails_ != thumbnails) thumbnails_->release(this);
  thumbnails_ = thumbnails;
  handOverThumbnails(rows_);
}

Date ClipListModel::now() const {
  if (now_) return now_();
  return double(QDateTime::currentMSecsSinceEpoch()) / 1000.0;
}

std::vector<ClipListModel::Row> ClipListModel::build() const {
  std::vector<Row> out;
  if (!model_) return out;
  const auto& clips = model_->clips();
  const Scope& scope = model_->scope();
  const Date at = now();
  const auto sections = ClipSections::grouped(clips, scope, at);
  const auto selection = model_->selection();
  const auto& multi = model_->multi();
  out.reserve(clips.size() + sections.size());
  for (const auto& section : sections) {
    Row h;
    h.header = true;
    h.title = section.title;
    out.push_back(std::move(h));
    for (std::size_t p : section.positions) {
      const ClipRecord& c = clips[p];
      Row r;
      r.id = c.id;
      r.position = int(p);
      r.index = p < 9 ? int(p) + 1 : 0;
      if (r.index) r.badge = BrowserTexts::key(QStringLiteral("cmd+%1").arg(r.index));
      r.number = scope.kind == Scope::Kind::queue ? int(p) + 1 : 0;
      r.selected = (selection && *selection == c.id) || multi.count(c.id);
      r.title = RowText::title(c, suggestLabels_);
      if (c.kind == ClipKind::color) {
        if (auto colour = Color::fromHex(c.text)) {
          r.visual = Visual::swatch;
          r.swatch = QColor::fromRgbF(float(colour->red), float(colour->green), float(colour->blue));
        }
      } else if (c.kind == ClipKind::image && c.thumbnail && !c.thumbnail->empty() && looksLikePicture(*c.thumbnail)) {
        r.visual = Visual::thumbnail;
        const QByteArray bytes(reinterpret_cast<const char*>(c.thumbnail->data()), qsizetype(c.thumbnail->size()));
        r.thumbnail = QStringLiteral("image://clipthumb/") + ClipThumbnails::keyFor(c.id, bytes);
      }
      r.kind = rawValue(c.kind);
      r.secret = c.secret;
      r.meta = QString::fromStdString(c.meta);
      r.sourceApp = text(c.sourceApp);
      r.sourceName = text(c.sourceName);
      r.sourceLine = RowText::sourceLine(c, at);
      r.cleanedLink = c.kind == ClipKind::url && c.original.has_value();
      r.pinned = c.pinned;
      if (c.secret && c.expires) r.countdown = RowText::countdown(*c.expires, at);
      r.accessible = RowText::accessibleName(c, r.title, at);
      out.push_back(std::move(r));
    }
  }
  return out;
}

void ClipListModel::refresh() {
  std::vector<Row> next = build();
  // Before any view sees the rows: their images are asked for at once.
  handOverThumbnails(next);
  const bool same = next.size() == rows_.size() &&
                    std::equal(next.begin(), next.end(), rows_.begin(), [](const Row& a, const Row& b) { return a.sameRow(b); });
  if (same) {
    for (std::size_t i = 0; i < next.size(); ++i) {
      if (next[i] == rows_[i]) continue;
      rows_[i] = std::move(next[i]);
      const QModelIndex at = index(int(i));
      emit dataChanged(at, at);
    }
  } else {
    const int before = int(rows_.size());
    beginResetModel();
    rows_ = std::move(next);
    tappedRow_ = -1;
    endResetModel();
    if (before != int(rows_.size())) emit countChanged();
  }
  updateSelection();
}

void ClipListModel::handOverThumbnails(const std::vector<Row>& rows) {
  if (!thumbnails_) thumbnails_ = ClipThumbnails::of(qmlEngine(this));
  if (!thumbnails_ || !model_) return;
  QHash<QString, QByteArray> held;
  const auto& clips = model_->clips();
  for (const Row& r : rows) {
    if (r.thumbnail.isEmpty() || r.position < 0 || std::size_t(r.position) >= clips.size()) continue;
    const Bytes& b = *clips[std::size_t(r.position)].thumbnail;
    held.insert(r.thumbnail.mid(int(sizeof("image://clipthumb/")) - 1),
                QByteArray(reinterpret_cast<const char*>(b.data()), qsizetype(b.size())));
  }
  thumbnails_->hold(this, std::move(held));
}

void ClipListModel::updateSelection() {
  if (!model_) return;
  const auto selection = model_->selection();
  const auto& multi = model_->multi();
  for (std::size_t i = 0; i < rows_.size(); ++i) {
    Row& r = rows_[i];
    if (r.header) continue;
    const bool on = (selection && *selection == r.id) || multi.count(r.id);
    if (on == r.selected) continue;
    r.selected = on;
    const QModelIndex at = index(int(i));
    emit dataChanged(at, at, {SelectedRole});
  }
  int row = -1;
  if (selection) {
    if (tappedRow_ >= 0 && std::size_t(tappedRow_) < rows_.size() && !rows_[std::size_t(tappedRow_)].header &&
        rows_[std::size_t(tappedRow_)].id == *selection) {
      row = tappedRow_;
    } else {
      for (std::size_t i = 0; i < rows_.size(); ++i)
        if (!rows_[i].header && rows_[i].id == *selection) {
          row = int(i);
          break;
        }
    }
  }
  if (row != selectedRow_) {
    selectedRow_ = row;
    emit selectedRowChanged();
  }
}

int ClipListModel::selectedRow() const { return selectedRow_; }

void ClipListModel::tap(int row, bool ctrl, bool shift) {
  if (!model_ || row < 0 || std::size_t(row) >= rows_.size() || rows_[std::size_t(row)].header) return;
  const Row& r = rows_[std::size_t(row)];
  const auto& clips = model_->clips();
  if (r.position < 0 || std::size_t(r.position) >= clips.size()) return;
  const ClipSelection::State after =
      ClipSelection::tap(clips, {model_->selection(), model_->multi()}, std::size_t(r.position), ctrl, shift);
  tappedRow_ = row;
  model_->setMulti(after.multi);
  model_->setSelection(after.selection);
  updateSelection();
}

int ClipListModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : int(rows_.size()); }

QVariant ClipListModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() < 0 || std::size_t(index.row()) >= rows_.size()) return {};
  const Row& r = rows_[std::size_t(index.row())];
  switch (role) {
    case IsHeaderRole: return r.header;
    case Qt::DisplayRole:
    case TitleRole: return r.title;
    case ClipIDRole: return qint64(r.id);
    case PositionRole: return r.position;
    case IndexRole: return r.index;
    case BadgeRole: return r.badge;
    case NumberRole: return r.number;
    case SelectedRole: return r.selected;
    case VisualRole:
      return r.visual == Visual::swatch ? QStringLiteral("swatch")
             : r.visual == Visual::thumbnail ? QStringLiteral("thumbnail")
                                             : QStringLiteral("icon");
    case SwatchRole: return r.swatch;
    case ThumbnailRole: return r.thumbnail;
    case KindRole: return r.kind;
    case SecretRole: return r.secret;
    case MetaRole: return r.meta;
    case SourceAppRole: return r.sourceApp;
    case SourceNameRole: return r.sourceName;
    case SourceLineRole: return r.sourceLine;
    case CleanedLinkRole: return r.cleanedLink;
    case PinnedRole: return r.pinned;
    case CountdownRole: return r.countdown;
    case AccessibleRole: return r.accessible;
    default: return {};
  }
}

QHash<int, QByteArray> ClipListModel::roleNames() const {
  return {
      {IsHeaderRole, "isHeader"},       {TitleRole, "title"},         {ClipIDRole, "clipId"},
      {PositionRole, "position"},       {IndexRole, "shortcutIndex"}, {BadgeRole, "badge"},
      {NumberRole, "pasteNumber"},      {SelectedRole, "selected"},   {VisualRole, "visual"},
      {SwatchRole, "swatch"},           {ThumbnailRole, "thumbnail"}, {KindRole, "kind"},
      {SecretRole, "secret"},           {MetaRole, "meta"},           {SourceAppRole, "sourceApp"},
      {SourceNameRole, "sourceName"},   {SourceLineRole, "sourceLine"}, {CleanedLinkRole, "cleanedLink"},
      {PinnedRole, "pinned"},           {CountdownRole, "countdown"}, {AccessibleRole, "accessibleName"},
  };
}

}  // namespace vd
