#pragma once

#include <QObject>
#include <QVariantMap>

#include <cstdint>
#include <optional>

#include "core/model/ClipRecord.h"

namespace vd {

class AppModel;

// The context menu of one clip row, drawn inside the panel: the clip it
// acts on, a copy taken when it opened (the row need not be the selected
// one), and its verbs, each of which closes the menu first and goes the
// same road as the key or the preview doing the same. No verb changes the
// selection. Main thread only.
class ClipMenu final : public QObject {
  Q_OBJECT
  Q_PROPERTY(bool open READ isOpen NOTIFY changed)
  Q_PROPERTY(QVariantMap clip READ clipVariant NOTIFY changed)
  // A clip of the history, which pins, queues and boards can hold; a
  // one-time code lives in memory only.
  Q_PROPERTY(bool stored READ stored NOTIFY changed)
  Q_PROPERTY(bool pinned READ pinned NOTIFY changed)
  Q_PROPERTY(bool hasOriginal READ hasOriginal NOTIFY changed)

 public:
  explicit ClipMenu(AppModel& model, QObject* parent = nullptr);

  // Opens on the clip at that place of AppModel.clips; nothing past the
  // list's end.
  Q_INVOKABLE void openAt(int position);
  void open(const ClipRecord& clip);
  Q_INVOKABLE void close();

  bool isOpen() const { return clip_.has_value(); }
  const std::optional<ClipRecord>& clip() const { return clip_; }
  QVariantMap clipVariant() const;
  bool stored() const { return clip_ && clip_->id > 0; }
  bool pinned() const { return clip_ && clip_->pinned; }
  bool hasOriginal() const { return clip_ && clip_->original.has_value(); }

  Q_INVOKABLE void paste();
  Q_INVOKABLE void pastePlain();
  Q_INVOKABLE void copy();
  Q_INVOKABLE void togglePin();
  Q_INVOKABLE void enqueue();
  Q_INVOKABLE void addToBoard(qint64 board);
  Q_INVOKABLE void newBoard();
  Q_INVOKABLE void pasteOriginal();
  Q_INVOKABLE void remove();

 signals:
  void changed();

 private:
  // Closes the menu and hands over its clip.
  std::optional<ClipRecord> take();

  AppModel& model_;
  std::optional<ClipRecord> clip_;
};

}  // namespace vd
