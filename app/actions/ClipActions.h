#pragma once

#include <QObject>
#include <QPointer>
#include <QThreadPool>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "app/actions/PasteOption.h"
#include "app/actions/ToolsEntry.h"
#include "core/model/ClipRecord.h"

namespace vd {

class AppModel;

// What the single-clip card's lower rows offer for the clip it shows: the
// paste-as chips, the chosen one, and Copy, Add to queue, the Tools menu
// and Paste. The options are built once per shown clip (again only when its
// content changes), a long text's transformed ones off the main thread. The
// choice is kept by title and counts only while the paste-as row shows.
// Main thread only.
class ClipActions : public QObject {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(QObject* appModel READ appModelObject WRITE setAppModelObject NOTIFY appModelChanged)
  Q_PROPERTY(QVariant clipID READ clipIDVariant WRITE setClipIDVariant NOTIFY clipChanged)
  Q_PROPERTY(QVariantList options READ optionsVariant NOTIFY optionsChanged)
  Q_PROPERTY(QString chosen READ chosenVariant NOTIFY chosenChanged)
  Q_PROPERTY(bool rowShows READ rowShows NOTIFY rowShowsChanged)
  Q_PROPERTY(bool canQueue READ canQueue NOTIFY clipChanged)
  Q_PROPERTY(bool hasTools READ hasTools NOTIFY clipChanged)
  Q_PROPERTY(bool working READ working NOTIFY optionsChanged)

 public:
  explicit ClipActions(QObject* parent = nullptr);
  ~ClipActions() override;

  void setAppModel(AppModel* model);
  AppModel* appModel() const { return model_; }
  void setClipID(std::optional<std::int64_t> id);

  const std::optional<ClipRecord>& clip() const { return clip_; }
  const std::vector<PasteOption>& options() const { return options_; }
  // The chosen chip's title; the first chip's when none was tapped.
  std::string chosen() const;
  bool rowShows() const { return rowShows_; }
  // Stored clips only: codes held in memory are never queued.
  bool canQueue() const { return clip_ && clip_->id > 0; }
  // Text that is not a secret.
  bool hasTools() const;
  // The transformed options of a long text are still being made.
  bool working() const { return pending_; }
  // What Paste writes now.
  PasteMode chosenMode() const;
  // How many times the options were built; a redraw builds none.
  int builds() const { return builds_; }

  Q_INVOKABLE void choose(const QString& title);
  Q_INVOKABLE void copy();
  Q_INVOKABLE void addToQueue();
  Q_INVOKABLE void paste();

  // The Tools menu as it stands now, for the view: a list of entries
  // {kind, title, key, entries}.
  Q_INVOKABLE QVariantList toolsMenu() const;
  std::vector<ToolsEntry> toolsContent() const;
  // An entry of the menu chosen, by key: a transform's id or an AI entry's.
  // Unknown keys do nothing.
  Q_INVOKABLE void runTool(const QString& key);

  QObject* appModelObject() const;
  void setAppModelObject(QObject* model);
  QVariant clipIDVariant() const;
  void setClipIDVariant(const QVariant& id);
  QVariantList optionsVariant() const;
  QString chosenVariant() const { return QString::fromStdString(chosen()); }

 signals:
  void appModelChanged();
  void clipChanged();
  void optionsChanged();
  void chosenChanged();
  void rowShowsChanged();

 private:
  void refresh();
  void rebuild();
  void updateRow();
  void resetChoice();

  QPointer<AppModel> model_;
  std::vector<QMetaObject::Connection> connections_;
  std::optional<std::int64_t> id_;
  std::optional<ClipRecord> clip_;
  std::vector<PasteOption> options_;
  std::string chosen_;  // empty: the first chip
  bool rowShows_ = false;
  bool pending_ = false;
  int builds_ = 0;
  // Bumped with every build, so a late result for an earlier clip is dropped.
  int generation_ = 0;
  QThreadPool pool_;
};

}  // namespace vd
