#pragma once
// Drives tools/gtk-entry (a GTK 3 text entry, or with grab a window that
// holds the whole keyboard like a password prompt) from a test.
#include <QUrl>
#include <optional>

#include "support/X11Clients.h"

namespace vd::test {

class GtkEntry : public Helper {
 public:
  explicit GtkEntry(bool grab = false)
      : Helper(QStringLiteral("/usr/bin/python3"),
               grab ? QStringList{VD_SOURCE_DIR "/tools/gtk-entry/gtk-entry.py", "vd-gtk-entry", "--grab"}
                    : QStringList{VD_SOURCE_DIR "/tools/gtk-entry/gtk-entry.py", "vd-gtk-entry"}) {}
  ~GtkEntry() {
    if (running()) proc_.write("quit\n");
  }

  QString id() const { return QString::fromLatin1(detail()); }

  bool focus() {
    run("xdotool", {"windowactivate", "--sync", id()});
    return next("FOCUS in").has_value();
  }
  bool grabbed() { return next("GRABBED", 10000).has_value(); }
  bool release() {
    proc_.write("release\n");
    return next("UNGRABBED").has_value();
  }
  std::optional<QString> text() {
    proc_.write("text\n");
    auto t = next("NOW ");
    if (!t) return std::nullopt;
    return QUrl::fromPercentEncoding(*t);
  }
  std::optional<int> caret() {
    proc_.write("caret\n");
    auto t = next("CARET ");
    if (!t) return std::nullopt;
    return t->toInt();
  }
  // Waits until the entry holds exactly `want`; the text it holds then.
  QString waitText(const QString& want, int ms = 5000) {
    QString last;
    spinFor([&] {
      last = text().value_or(QString());
      return last == want;
    }, ms);
    return last;
  }

 private:
  std::optional<QByteArray> next(const QByteArray& prefix, int ms = 5000) {
    std::optional<QByteArray> found;
    spinFor([&] {
      while (proc_.canReadLine()) {
        const QByteArray line = proc_.readLine().chopped(1);
        if (line.startsWith(prefix)) {
          found = line.mid(prefix.size());
          return true;
        }
      }
      return false;
    }, ms);
    return found;
  }
};

}  // namespace vd::test
