#pragma once

#include <QAbstractListModel>
#include <QColor>
#include <QPointer>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <cstdint>
#include <functional>
#include <vector>

#include "app/model/AppModel.h"
#include "core/model/Date.h"

namespace vd {

class AppModel;
class ClipThumbnails;

// The clip list flattened for a ListView: one row per section title and one
// per clip, in the order of the sections (ClipSections), with a role for
// everything a row shows. Rebuilt from AppModel.clips at every reload and
// every housekeeping pass: when the rows stay the same (same sections, same
// clips at the same places) only the rows whose texts changed are updated,
// so the list keeps its scroll position; any other change is one reset.
//
// Each clip row carries its own place in AppModel.clips, which gives its
// Ctrl number and, in the queue, its paste position: a clip queued twice
// shows two positions. Main thread only.
class ClipListModel : public QAbstractListModel {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(QObject* appModel READ appModelObject WRITE setAppModelObject NOTIFY appModelChanged)
  Q_PROPERTY(bool suggestLabels READ suggestLabels WRITE setSuggestLabels NOTIFY suggestLabelsChanged)
  Q_PROPERTY(int count READ count NOTIFY countChanged)
  Q_PROPERTY(int selectedRow READ selectedRow NOTIFY selectedRowChanged)

 public:
  enum Role {
    IsHeaderRole = Qt::UserRole + 1,
    TitleRole,
    ClipIDRole,
    PositionRole,
    IndexRole,
    BadgeRole,
    NumberRole,
    SelectedRole,
    VisualRole,
    SwatchRole,
    ThumbnailRole,
    KindRole,
    SecretRole,
    MetaRole,
    SourceAppRole,
    SourceNameRole,
    SourceLineRole,
    CleanedLinkRole,
    PinnedRole,
    CountdownRole,
    AccessibleRole,
  };

  // How a row's leading picture is drawn.
  enum class Visual { icon, swatch, thumbnail };

  struct Row {
    bool header = false;
    QString title;
    std::int64_t id = 0;
    int position = -1;  // in AppModel.clips; -1 for a section title
    int index = 0;      // the Ctrl number, 1-9; 0 for none
    QString badge;
    int number = 0;  // the paste position in the queue; 0 outside it
    bool selected = false;
    Visual visual = Visual::icon;
    QColor swatch;
    QString thumbnail;  // "image://clipthumb/..." or empty
    int kind = 0;
    bool secret = false;
    QString meta;
    QString sourceApp;
    QString sourceName;
    QString sourceLine;
    bool cleanedLink = false;
    bool pinned = false;
    QString countdown;
    QString accessible;

    bool sameRow(const Row& o) const { return header == o.header && title == o.title && id == o.id && position == o.position; }
    bool operator==(const Row&) const = default;
  };

  explicit ClipListModel(QObject* parent = nullptr);
  ~ClipListModel() override;

  AppModel* model() const { return model_; }
  void setModel(AppModel* model);
  QObject* appModelObject() const;
  void setAppModelObject(QObject* model);
  bool suggestLabels() const { return suggestLabels_; }
  void setSuggestLabels(bool on);
  // The time the rows are worked out at; the system clock unless set.
  void setNow(std::function<Date()> now);
  // Where thumbnails are served; found through the view's engine unless set.
  void setThumbnails(ClipThumbnails* thumbnails);

  int count() const { return int(rows_.size()); }
  const std::vector<Row>& rows() const { return rows_; }
  // The row the selection shows at: the one last clicked when it holds the
  // selected clip, else the clip's first row; -1 without a selection.
  int selectedRow() const;

  int rowCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QHash<int, QByteArray> roleNames() const override;

  Q_INVOKABLE void refresh();
  // A click on a clip row with the modifiers the click carried.
  Q_INVOKABLE void tap(int row, bool ctrl, bool shift);

 signals:
  void appModelChanged();
  void suggestLabelsChanged();
  void countChanged();
  void selectedRowChanged();

 private:
  std::vector<Row> build() const;
  void updateSelection();
  void handOverThumbnails(const std::vector<Row>& rows);
  Date now() const;

  QPointer<AppModel> model_;
  std::vector<QMetaObject::Connection> connections_;
  bool suggestLabels_ = false;
  std::function<Date()> now_;
  ClipThumbnails* thumbnails_ = nullptr;
  std::vector<Row> rows_;
  int tappedRow_ = -1;
  int selectedRow_ = -1;
};

}  // namespace vd
