// A small text client for the paste and typing tests.
//
//   vd-paste-probe [TITLE] [--multiline] [--class INSTANCE,CLASS] [--terminal]
//
// It shows one plain text field (one line, or several with --multiline).
// --class sets the window's WM_CLASS; --terminal makes it behave like a
// terminal: Ctrl+Shift+C copies and Ctrl+Shift+V pastes, while every other
// Ctrl key (Ctrl+C and Ctrl+V too) does nothing. It reports on stdout, one
// line each:
//   READY <window id>        once the window is shown
//   FOCUS in | FOCUS out     when the field gains or loses the keyboard
//   TEXT <percent-encoded>   whenever the field's text changes
//   KEY <chord>              for every letter pressed with Ctrl ("ctrl+c",
//                            "ctrl+shift+v", "ctrl+alt+c"), and "escape"
// and answers commands read from stdin, one per line:
//   set <percent-encoded> -> SET (the field holds the text, all selected)
//   ask <target>     -> DATA <target> <hex> | NODATA <target>
//   targets          -> TARGETS <target> ...
//   caret            -> CARET <n> (user-perceived characters before the cursor)
//   text             -> NOW <percent-encoded> (the field's text now)
//   clear            -> CLEARED (the field is emptied)
//   quit
#include <unistd.h>
#include <xcb/xcb.h>

#include <QAbstractEventDispatcher>
#include <QAbstractNativeEventFilter>
#include <QApplication>
#include <QDeadlineTimer>
#include <QGuiApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextBoundaryFinder>
#include <QTextCursor>
#include <QMimeData>
#include <QSocketNotifier>
#include <QTextStream>
#include <QUrl>
#include <QVBoxLayout>
#include <QWidget>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

void say(const QByteArray& line) {
  std::fwrite(line.constData(), 1, size_t(line.size()), stdout);
  std::fputc('\n', stdout);
  std::fflush(stdout);
}

template <class Base>
class Reporting : public Base {
 public:
  bool terminal = false;

 protected:
  void keyPressEvent(QKeyEvent* e) override {
    const auto mods = e->modifiers();
    const int key = e->key();
    if (key == Qt::Key_Escape) say("KEY escape");
    if ((mods & Qt::ControlModifier) && key >= Qt::Key_A && key <= Qt::Key_Z) {
      QByteArray chord = "ctrl+";
      if (mods & Qt::ShiftModifier) chord += "shift+";
      if (mods & Qt::AltModifier) chord += "alt+";
      chord += char('a' + (key - Qt::Key_A));
      say("KEY " + chord);
      if (terminal) {
        const bool shifted = (mods & Qt::ShiftModifier) && !(mods & Qt::AltModifier);
        if (shifted && key == Qt::Key_C) this->copy();
        if (shifted && key == Qt::Key_V) this->paste();
        // A terminal hands every other Ctrl key to the program it runs.
        return;
      }
    }
    Base::keyPressEvent(e);
  }

  void focusInEvent(QFocusEvent* e) override {
    Base::focusInEvent(e);
    say("FOCUS in");
  }
  void focusOutEvent(QFocusEvent* e) override {
    Base::focusOutEvent(e);
    say("FOCUS out");
  }
};

// The one-line or the multi-line field, behind one face.
struct Field {
  Reporting<QLineEdit>* line = nullptr;
  Reporting<QPlainTextEdit>* lines = nullptr;

  QWidget* widget() const { return line ? static_cast<QWidget*>(line) : lines; }
  QString text() const { return line ? line->text() : lines->toPlainText(); }
  int cursor() const { return line ? line->cursorPosition() : lines->textCursor().position(); }
  void set(const QString& text) {
    widget()->blockSignals(true);
    if (line) {
      line->setText(text);
      line->selectAll();
    } else {
      lines->setPlainText(text);
      lines->selectAll();
    }
    widget()->blockSignals(false);
  }
  void clear() {
    widget()->blockSignals(true);
    if (line) line->clear();
    else lines->clear();
    widget()->blockSignals(false);
  }
};

int characters(const QString& text) {
  QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
  int n = 0;
  while (finder.toNextBoundary() > 0) ++n;
  return n;
}

// Qt asks the clipboard owner with the time of the last event it handled and
// caches the owner's target list until it hears of a new owner. A command can
// arrive before the owner-change event has been handled; the owner then
// refuses the stale request and we would answer with nothing. Appending to a
// property of a window of ours makes the server send a PropertyNotify after
// every event it has already queued for us, so once that notify arrives Qt
// has caught up with the clipboard's current owner.
class Barrier : public QAbstractNativeEventFilter {
 public:
  Barrier() {
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    conn_ = x11 ? x11->connection() : nullptr;
    if (!conn_) return;
    // A window of our own, so Qt's event masks on its windows stay as they are.
    xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(conn_)).data;
    window_ = xcb_generate_id(conn_);
    const uint32_t mask = XCB_EVENT_MASK_PROPERTY_CHANGE;
    xcb_create_window(conn_, XCB_COPY_FROM_PARENT, window_, screen->root, 0, 0, 1, 1, 0,
                      XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, XCB_CW_EVENT_MASK, &mask);
    static const char name[] = "_VD_PROBE_BARRIER";
    auto* reply =
        xcb_intern_atom_reply(conn_, xcb_intern_atom(conn_, 0, sizeof name - 1, name), nullptr);
    if (reply) atom_ = reply->atom;
    std::free(reply);
    QCoreApplication::eventDispatcher()->installNativeEventFilter(this);
  }

  void pass() {
    if (!conn_ || !atom_) return;
    seen_ = false;
    xcb_change_property(conn_, XCB_PROP_MODE_APPEND, window_, atom_, XCB_ATOM_STRING, 8, 0, nullptr);
    xcb_flush(conn_);
    QDeadlineTimer deadline(5000);
    while (!seen_ && !deadline.hasExpired())
      QCoreApplication::processEvents(QEventLoop::ExcludeSocketNotifiers, 10);
  }

  bool nativeEventFilter(const QByteArray& type, void* message, qintptr*) override {
    if (type != "xcb_generic_event_t") return false;
    auto* ev = static_cast<xcb_generic_event_t*>(message);
    if ((ev->response_type & 0x7f) == XCB_PROPERTY_NOTIFY) {
      auto* pn = reinterpret_cast<xcb_property_notify_event_t*>(ev);
      if (pn->window == window_ && pn->atom == atom_) seen_ = true;
    }
    return false;
  }

 private:
  xcb_connection_t* conn_ = nullptr;
  xcb_window_t window_ = XCB_NONE;
  xcb_atom_t atom_ = XCB_NONE;
  bool seen_ = false;
};

void command(const QByteArray& raw, Field& field, Barrier& barrier) {
  const QByteArray line = raw.trimmed();
  if (line.startsWith("ask ") || line == "targets") barrier.pass();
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
  } else if (line == "text") {
    say("NOW " + QUrl::toPercentEncoding(field.text()));
  } else if (line.startsWith("set ")) {
    field.set(QUrl::fromPercentEncoding(line.mid(4)));
    say("SET");
  } else if (line == "caret") {
    say("CARET " + QByteArray::number(characters(field.text().left(field.cursor()))));
  } else if (line == "clear") {
    field.clear();
    say("CLEARED");
  } else if (line == "quit") {
    QCoreApplication::quit();
  }
}

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QString title = QStringLiteral("vd-paste-probe");
  QByteArray wmClass;
  bool terminal = false, multiline = false;
  const QStringList args = app.arguments();
  for (qsizetype i = 1; i < args.size(); ++i) {
    if (args[i] == "--class" && i + 1 < args.size())
      wmClass = args[++i].toUtf8();
    else if (args[i] == "--terminal")
      terminal = true;
    else if (args[i] == "--multiline")
      multiline = true;
    else if (i == 1)
      title = args[i];
  }

  QWidget window;
  window.setWindowTitle(title);
  auto* layout = new QVBoxLayout(&window);
  Field field;
  auto report = [&field] { say("TEXT " + QUrl::toPercentEncoding(field.text())); };
  if (multiline) {
    field.lines = new Reporting<QPlainTextEdit>;
    field.lines->terminal = terminal;
    QObject::connect(field.lines, &QPlainTextEdit::textChanged, report);
  } else {
    field.line = new Reporting<QLineEdit>;
    field.line->terminal = terminal;
    QObject::connect(field.line, &QLineEdit::textChanged, report);
  }
  layout->addWidget(field.widget());
  window.resize(400, multiline ? 200 : 80);
  if (!wmClass.isEmpty()) {
    // Set on the native window before it is mapped, so the window manager
    // and everyone asking it see this class from the start.
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    if (xcb_connection_t* c = x11 ? x11->connection() : nullptr) {
      QByteArray value = wmClass;
      value.replace(',', '\0');
      value.append('\0');
      xcb_change_property(c, XCB_PROP_MODE_REPLACE, xcb_window_t(window.winId()), XCB_ATOM_WM_CLASS,
                          XCB_ATOM_STRING, 8, uint32_t(value.size()), value.constData());
      xcb_flush(c);
    }
  }

  window.show();
  Barrier barrier;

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
      command(pending.left(nl), field, barrier);
      pending.remove(0, nl + 1);
    }
  });

  field.widget()->setFocus();
  say("READY " + QByteArray::number(qulonglong(window.winId())));
  return app.exec();
}
