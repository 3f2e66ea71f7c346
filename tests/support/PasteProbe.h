#pragma once
// Drives tools/paste-probe, a plain text client, from a test: start it, focus
// it through the window manager, read what was pasted into it and ask it for
// clipboard targets. Every wait is bounded.
#include <QByteArray>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QProcess>
#include <QStringList>
#include <QUrl>
#include <deque>
#include <optional>

#include "support/X11Clients.h"

namespace vd::test {

class PasteProbe {
 public:
  // `extra`: "--class", "INSTANCE,CLASS" for another window class,
  // "--terminal" to take the clipboard on Ctrl+Shift+C and V only.
  explicit PasteProbe(const QString& title = QStringLiteral("vd-paste-probe"),
                      bool multiline = false, const QStringList& extra = {}) {
    proc_.setProgram(QStringLiteral(VD_BINARY_DIR "/tools/vd-paste-probe"));
    QStringList args{title};
    if (multiline) args << QStringLiteral("--multiline");
    proc_.setArguments(args + extra);
    proc_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    proc_.start();
    if (auto id = next("READY ")) window_ = QString::fromLatin1(*id);
  }
  ~PasteProbe() {
    if (proc_.state() != QProcess::NotRunning) {
      proc_.write("quit\n");
      if (!proc_.waitForFinished(3000)) {
        proc_.kill();
        proc_.waitForFinished(3000);
      }
    }
  }
  PasteProbe(const PasteProbe&) = delete;
  PasteProbe& operator=(const PasteProbe&) = delete;

  bool started() const { return !window_.isEmpty(); }
  const QString& window() const { return window_; }

  // Activates the window through the window manager and waits until the
  // field has the keyboard.
  bool focus() {
    if (!started()) return false;
    QProcess xdo;
    xdo.start(QStringLiteral("xdotool"), {"windowactivate", "--sync", window_});
    if (!xdo.waitForFinished(5000)) xdo.kill();
    return next("FOCUS in").has_value();
  }

  // The next text the field reports (percent-decoded), if any within ms.
  std::optional<QString> nextText(int ms = 5000) {
    auto t = next("TEXT ", ms);
    if (!t) return std::nullopt;
    return QUrl::fromPercentEncoding(*t);
  }

  // Waits until the field holds exactly `text`; returns the last text seen.
  QString waitText(const QString& text, int ms = 5000) {
    QDeadlineTimer deadline(ms);
    QString last;
    while (!deadline.hasExpired()) {
      auto t = nextText(int(deadline.remainingTime()));
      if (!t) break;
      last = *t;
      if (last == text) break;
    }
    return last;
  }

  // The clipboard's data for a target, as this client receives it.
  std::optional<QByteArray> ask(const QString& target) {
    proc_.write("ask " + target.toUtf8() + "\n");
    auto line = next("", 10000, {"DATA ", "NODATA "});
    if (!line || line->startsWith("NODATA")) return std::nullopt;
    const qsizetype sp = line->indexOf(' ', 5);
    return QByteArray::fromHex(sp < 0 ? QByteArray() : line->mid(sp + 1));
  }

  QStringList targets() {
    proc_.write("targets\n");
    auto line = next("TARGETS", 10000);
    if (!line) return {};
    return QString::fromUtf8(*line).split(' ', Qt::SkipEmptyParts);
  }

  // The field's text now, after whatever it has already reported.
  std::optional<QString> currentText() {
    proc_.write("text\n");
    auto t = next("NOW ", 10000);
    if (!t) return std::nullopt;
    return QUrl::fromPercentEncoding(*t);
  }

  // Characters before the field's cursor.
  std::optional<int> caret() {
    proc_.write("caret\n");
    auto line = next("CARET ", 5000);
    if (!line) return std::nullopt;
    return line->toInt();
  }

  // Puts `text` in the field, all of it selected, as a user would before
  // copying.
  bool set(const QString& text) {
    proc_.write("set " + QUrl::toPercentEncoding(text) + "\n");
    return next("SET").has_value();
  }

  // The next Ctrl key chord the field saw ("ctrl+shift+c"), if any within ms.
  std::optional<QString> nextKey(int ms = 5000) {
    auto k = next("KEY ", ms);
    if (!k) return std::nullopt;
    return QString::fromLatin1(*k);
  }

  void clear() {
    proc_.write("clear\n");
    next("CLEARED");
    lines_.clear();
  }

 private:
  // The rest of the next line starting with `prefix` (or, with `anyOf`,
  // the whole next line starting with one of those); lines before it are
  // dropped.
  std::optional<QByteArray> next(const QByteArray& prefix, int ms = 5000,
                                 const QList<QByteArray>& anyOf = {}) {
    QDeadlineTimer deadline(ms);
    for (;;) {
      while (!lines_.empty()) {
        QByteArray line = std::move(lines_.front());
        lines_.pop_front();
        if (!anyOf.isEmpty()) {
          for (const auto& p : anyOf)
            if (line.startsWith(p)) return line;
        } else if (line.startsWith(prefix)) {
          return line.mid(prefix.size());
        }
      }
      if (deadline.hasExpired() || proc_.state() == QProcess::NotRunning) return std::nullopt;
      // Keep our own event loop turning while we wait: the client may be
      // asking us for clipboard data.
      if (!proc_.canReadLine()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        if (!proc_.canReadLine()) proc_.waitForReadyRead(5);
      }
      while (proc_.canReadLine()) lines_.push_back(proc_.readLine().chopped(1));
    }
  }

  QProcess proc_;
  QString window_;
  std::deque<QByteArray> lines_;
};

}  // namespace vd::test
