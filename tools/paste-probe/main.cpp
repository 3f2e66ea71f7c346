// A small text client for the paste tests. It shows one plain text field and
// reports on stdout, one line each:
//   READY <window id>        once the window is shown
//   FOCUS in | FOCUS out     when the field gains or loses the keyboard
//   TEXT <percent-encoded>   whenever the field's text changes
// and answers commands read from stdin, one per line:
//   ask <target>     -> DATA <target> <hex> | NODATA <target>
//   targets          -> TARGETS <target> ...
//   clear            -> CLEARED (the field is emptied)
//   quit
#include <unistd.h>

#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QMimeData>
#include <QSocketNotifier>
#include <QTextStream>
#include <QUrl>
#include <QVBoxLayout>
#include <QWidget>
#include <cstdio>
#include <string>

namespace {

void say(const QByteArray& line) {
  std::fwrite(line.constData(), 1, size_t(line.size()), stdout);
  std::fputc('\n', stdout);
  std::fflush(stdout);
}

class Field : public QLineEdit {
 protected:
  void focusInEvent(QFocusEvent* e) override {
    QLineEdit::focusInEvent(e);
    say("FOCUS in");
  }
  void focusOutEvent(QFocusEvent* e) override {
    QLineEdit::focusOutEvent(e);
    say("FOCUS out");
  }
};

void command(const QByteArray& raw, Field* field) {
  const QByteArray line = raw.trimmed();
  if (line.startsWith("ask ")) {
    const QString target = QString::fromUtf8(line.mid(4));
    const QMimeData* md = QGuiApplication::clipboard()->mimeData();
    if (md && md->hasFormat(target))
      say("DATA " + target.toUtf8() + ' ' + md->data(target).toHex());
    else
      say("NODATA " + target.toUtf8());
  } else if (line == "targets") {
    const QMimeData* md = QGuiApplication::clipboard()->mimeData();
    QByteArray out = "TARGETS";
    if (md)
      for (const QString& f : md->formats()) out += ' ' + f.toUtf8();
    say(out);
  } else if (line == "clear") {
    field->blockSignals(true);
    field->clear();
    field->blockSignals(false);
    say("CLEARED");
  } else if (line == "quit") {
    QCoreApplication::quit();
  }
}

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  const QString title = argc > 1 ? QString::fromUtf8(argv[1]) : QStringLiteral("vd-paste-probe");

  QWidget window;
  window.setWindowTitle(title);
  auto* layout = new QVBoxLayout(&window);
  auto* field = new Field;
  layout->addWidget(field);
  window.resize(400, 80);

  QObject::connect(field, &QLineEdit::textChanged,
                   [](const QString& text) { say("TEXT " + QUrl::toPercentEncoding(text)); });

  QByteArray pending;
  QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
  QObject::connect(&input, &QSocketNotifier::activated, [&] {
    char buf[4096];
    const ssize_t n = ::read(STDIN_FILENO, buf, sizeof buf);
    if (n <= 0) {
      QCoreApplication::quit();
      return;
    }
    pending.append(buf, int(n));
    for (qsizetype nl; (nl = pending.indexOf('\n')) >= 0;) {
      command(pending.left(nl), field);
      pending.remove(0, nl + 1);
    }
  });

  window.show();
  field->setFocus();
  say("READY " + QByteArray::number(qulonglong(window.winId())));
  return app.exec();
}
