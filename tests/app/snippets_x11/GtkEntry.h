#pragma once
// Drives tools/gtk-entry (a GTK 3 text entry, or with grab a window that
// holds the whole keyboard like a password prompt) from a test. Every wait
// is bounded and keeps our event loop turning.
#include <QProcess>
#include <QProcessEnvironment>
#include <QUrl>
#include <optional>

#include "support/X11Clients.h"

namespace vd::test {

class GtkEntry {
 public:
  explicit GtkEntry(bool grab = false) {
    QStringList args{VD_SOURCE_DIR "/tools/gtk-entry/gtk-entry.py", "vd-gtk-entry"};
    if (grab) args << "--grab";
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("NO_AT_BRIDGE", "1");  // no accessibility bus: a quicker start, nothing else on stdout
    proc_.setProcessEnvironment(env);
    proc_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    proc_.start("/usr/bin/python3", args);
    if (auto id = next("READY ", 10000)) id_ = QString::fromLatin1(*id);
  }
  ~GtkEntry() {
    if (proc_.state() == QProcess::NotRunning) return;
    proc_.write("quit\n");
    if (!proc_.waitForFinished(3000)) {
      proc_.kill();
      proc_.waitForFinished(3000);
    }
  }
  GtkEntry(const GtkEntry&) = delete;
  GtkEntry& operator=(const GtkEntry&) = delete;

  bool ok() const { return !id_.isEmpty(); }

  bool focus() {
    run("xdotool", {"windowactivate", "--sync", id_});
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
  // The rest of the next line starting with `prefix`; lines before it are dropped.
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
      return proc_.state() == QProcess::NotRunning;
    }, ms);
    return found;
  }

  QProcess proc_;
  QString id_;
};

}  // namespace vd::test
