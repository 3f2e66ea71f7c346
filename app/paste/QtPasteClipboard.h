#pragma once

#include <QObject>
#include <QPointer>

#include "app/paste/PasteClipboard.h"

class QMimeData;

namespace vd {

class CountingMimeData;

// PasteClipboard over Qt's clipboard (the X11 CLIPBOARD selection). The
// change count goes up by one for every change of owner Qt reports, our own
// writes included, so the count read right after a write is that write's.
// Type identifiers are mapped to X11 targets at this edge.
class QtPasteClipboard final : public QObject, public PasteClipboard {
  Q_OBJECT
 public:
  explicit QtPasteClipboard(QObject* parent = nullptr);

  std::int64_t changeCount() override { return count_; }
  std::vector<Item> items() override;
  std::int64_t replace(const std::vector<Item>& items, bool withURLs,
                       const std::vector<std::string>& fileURLs) override;
  std::optional<std::int64_t> contentRequests() override;

  // The X11 target for a type identifier, and back.
  static QString targetFor(const std::string& type);
  static std::string typeFor(const QString& target);

 private:
  std::int64_t count_ = 0;
  QPointer<CountingMimeData> ours_;
};

}  // namespace vd
