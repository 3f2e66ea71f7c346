#pragma once
// The real vandrel as a user runs it, with a data and configuration folder
// of its own, and what a test sees of it from outside: its log, its files
// and its panel window on the display.
#include <signal.h>
#include <sqlite3.h>
#include <xcb/xcb.h>

#include <QBuffer>
#include <QColor>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QRect>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "core/store/CipherVfs.h"
#include "platform/KeyVault.h"
#include "platform/x11/SecretServiceStore.h"
#include "platform/x11/TesseractRecognizer.h"
#include "support/PasteProbe.h"
#include "support/ScreenText.h"
#include "support/TempDir.h"
#include "support/X11Clients.h"

namespace vd::test {

inline const QString kVandrel = QStringLiteral(VD_BINARY_DIR "/app/vandrel");

class Vandrel {
 public:
  Vandrel() {
    env_ = QProcessEnvironment::systemEnvironment();
    env_.insert("XDG_DATA_HOME", QString::fromStdString((home_.path() / "data").string()));
    env_.insert("XDG_CONFIG_HOME", QString::fromStdString((home_.path() / "config").string()));
    proc_.setProcessEnvironment(env_);
    proc_.setProcessChannelMode(QProcess::ForwardedChannels);
  }
  ~Vandrel() {
    if (proc_.state() != QProcess::NotRunning) {
      proc_.terminate();
      if (!proc_.waitForFinished(5000)) proc_.kill();
      proc_.waitForFinished(2000);
    }
  }
  Vandrel(const Vandrel&) = delete;
  Vandrel& operator=(const Vandrel&) = delete;

  std::filesystem::path data() const { return home_.path() / "data" / "Vandrel"; }
  QProcessEnvironment& env() { return env_; }

  // Starts it and waits until start-up is over: the switches run last, so
  // the "permissions" line means every shortcut is bound.
  bool start(QStringList args = {}) {
    args << "--permissions";
    // An earlier run's lines are not this one's.
    const std::size_t from = log().size();
    proc_.setProcessEnvironment(env_);
    proc_.start(kVandrel, args);
    if (!proc_.waitForStarted(5000)) return false;
    return spinFor([&] { return log().find(" permissions ", from) != std::string::npos; }, 15000);
  }

  bool running() const { return proc_.state() != QProcess::NotRunning; }
  qint64 pid() const { return proc_.processId(); }
  void signal(int sig) { ::kill(pid_t(proc_.processId()), sig); }
  // Whether it ended by itself within `ms`, with exit code 0.
  bool endsCleanly(int ms = 10000) {
    if (!spinFor([&] { return !running(); }, ms)) return false;
    return proc_.exitStatus() == QProcess::NormalExit && proc_.exitCode() == 0;
  }

  std::string log() const { return readAll(data() / "vandrel.log"); }

  // The history's write-ahead log as last written: it changes with every
  // commit, and the open history cannot be read from outside (its lock is
  // exclusive). Empty while there is none.
  struct Written {
    std::uintmax_t size = 0;
    std::filesystem::file_time_type time{};
    bool operator==(const Written&) const = default;
  };
  std::optional<Written> historyWritten() const {
    std::error_code ec;
    const auto wal = data() / "history.db-wal";
    const auto size = std::filesystem::file_size(wal, ec);
    if (ec) return std::nullopt;
    const auto time = std::filesystem::last_write_time(wal, ec);
    if (ec) return std::nullopt;
    return Written{size, time};
  }
  std::string lastLogLine() const {
    std::string l = log();
    while (!l.empty() && l.back() == '\n') l.pop_back();
    const auto nl = l.rfind('\n');
    const std::string line = nl == std::string::npos ? l : l.substr(nl + 1);
    // "yyyy-MM-dd HH:mm:ss.SSS " comes first.
    return line.size() > 24 ? line.substr(24) : line;
  }

  // Another launch with the same folders: its exit code and output.
  struct Launch {
    int exitCode = -1;
    QByteArray out;
    qint64 ms = 0;
  };
  Launch launchAgain(const QStringList& args = {}) {
    QProcess p;
    p.setProcessEnvironment(env_);
    QElapsedTimer t;
    t.start();
    p.start(kVandrel, args);
    Launch l;
    if (!p.waitForStarted(5000)) return l;
    if (!spinFor([&] { return p.state() == QProcess::NotRunning; }, 10000)) {
      p.kill();
      p.waitForFinished(2000);
      return l;
    }
    l.ms = t.elapsed();
    l.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    l.out = p.readAllStandardOutput() + p.readAllStandardError();
    return l;
  }

  static std::string readAll(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
  }

 private:
  TempDir home_;
  QProcessEnvironment env_;
  QProcess proc_;
};

// The real vandrel with `texts` copied into its history one after the
// other (the last the newest), and the paste probe in front with the
// keyboard.
struct ProbeDesk {
  Vandrel app;
  PasteProbe probe;
  bool ready = false;

  explicit ProbeDesk(const std::vector<QByteArray>& texts) {
    if (!app.start() || !probe.started()) return;
    for (const QByteArray& t : texts) {
      if (!xclipCopy(t)) return;
      spinFor([] { return false; }, 700);
    }
    ready = probe.focus();
  }
  // Nothing typed into the probe within a while.
  bool nothingPasted() { return !probe.nextText(1200).has_value(); }
};

// The history file on its own, opened read-only under the key in the
// session's keyring; null when it cannot be opened.
inline sqlite3* openHistory(const std::filesystem::path& db) {
  SecretServiceStore keyring;
  const Bytes key = KeyVault::key(keyring);
  std::string hex;
  static const char* digits = "0123456789abcdef";
  for (auto b : key) {
    hex += digits[b >> 4];
    hex += digits[b & 15];
  }
  sqlite3* h = nullptr;
  if (sqlite3_open_v2(db.c_str(), &h, SQLITE_OPEN_READONLY, CipherVfs::name()) != SQLITE_OK) {
    sqlite3_close(h);
    return nullptr;
  }
  sqlite3_exec(h, ("PRAGMA key = \"x'" + hex + "'\";").c_str(), nullptr, nullptr, nullptr);
  return h;
}

// Every row of `sql` over the history file, each column as text; one row
// holding "error: " and the reason when it fails.
inline std::vector<std::vector<std::string>> historyRows(const std::filesystem::path& db, const std::string& sql,
                                                         const std::string* arg = nullptr) {
  std::vector<std::vector<std::string>> rows;
  sqlite3* h = openHistory(db);
  if (!h) return {{"error: cannot open"}};
  sqlite3_stmt* st = nullptr;
  if (sqlite3_prepare_v2(h, sql.c_str(), -1, &st, nullptr) != SQLITE_OK) {
    rows = {{std::string("error: ") + sqlite3_errmsg(h)}};
  } else {
    if (arg) sqlite3_bind_text(st, 1, arg->c_str(), int(arg->size()), SQLITE_TRANSIENT);
    int rc;
    while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
      std::vector<std::string> row;
      for (int i = 0; i < sqlite3_column_count(st); ++i) {
        const unsigned char* t = sqlite3_column_text(st, i);
        row.push_back(t ? reinterpret_cast<const char*>(t) : "");
      }
      rows.push_back(std::move(row));
    }
    if (rc != SQLITE_DONE) rows = {{std::string("error: ") + sqlite3_errmsg(h)}};
  }
  sqlite3_finalize(st);
  sqlite3_close(h);
  return rows;
}

// The history file's integrity check and how many clips hold `text`.
struct HistoryCheck {
  std::string integrity;
  int matching = -1;
};
inline HistoryCheck checkHistory(const std::filesystem::path& db, const std::string& text) {
  HistoryCheck out;
  const auto integrity = historyRows(db, "PRAGMA integrity_check");
  if (!integrity.empty() && !integrity[0].empty()) out.integrity = integrity[0][0];
  const auto n = historyRows(db, "SELECT count(*) FROM clips WHERE text = ?1", &text);
  if (!n.empty() && !n[0].empty() && !n[0][0].empty() && n[0][0][0] != 'e') out.matching = std::stoi(n[0][0]);
  return out;
}

// One of our override-redirect windows as the X server sees it: a top-level
// child of the root by its name, and whether it is mapped.
struct WindowInfo {
  bool found = false;
  bool viewable = false;
  QRect geometry;
  xcb_window_t id = XCB_NONE;
};
inline WindowInfo topLevel(const std::string& wanted) {
  WindowInfo info;
  xcb_connection_t* c = xcb_connect(nullptr, nullptr);
  if (xcb_connection_has_error(c)) {
    xcb_disconnect(c);
    return info;
  }
  const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
  auto* tree = xcb_query_tree_reply(c, xcb_query_tree(c, root), nullptr);
  if (tree) {
    const xcb_window_t* kids = xcb_query_tree_children(tree);
    for (int i = 0; i < xcb_query_tree_children_length(tree); ++i) {
      auto* name = xcb_get_property_reply(
          c, xcb_get_property(c, 0, kids[i], XCB_ATOM_WM_NAME, XCB_GET_PROPERTY_TYPE_ANY, 0, 64), nullptr);
      const std::string n = name ? std::string(static_cast<const char*>(xcb_get_property_value(name)),
                                               std::size_t(xcb_get_property_value_length(name)))
                                 : "";
      std::free(name);
      if (n != wanted) continue;
      auto* attr = xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, kids[i]), nullptr);
      auto* geo = xcb_get_geometry_reply(c, xcb_get_geometry(c, kids[i]), nullptr);
      if (attr && geo && attr->override_redirect) {
        info.found = true;
        info.viewable = attr->map_state == XCB_MAP_STATE_VIEWABLE;
        info.geometry = QRect(geo->x, geo->y, geo->width, geo->height);
        info.id = kids[i];
      }
      std::free(attr);
      std::free(geo);
      if (info.viewable) break;
    }
  }
  std::free(tree);
  xcb_disconnect(c);
  return info;
}
// The notch panel's window is named "Vandrel".
inline WindowInfo panelWindow() { return topLevel("Vandrel"); }

// Whether some client holds the keyboard: a grab of our own is refused.
inline bool keyboardHeldElsewhere() {
  xcb_connection_t* c = xcb_connect(nullptr, nullptr);
  const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
  auto* r = xcb_grab_keyboard_reply(
      c, xcb_grab_keyboard(c, 0, root, XCB_CURRENT_TIME, XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC), nullptr);
  const bool held = r && r->status == XCB_GRAB_STATUS_ALREADY_GRABBED;
  std::free(r);
  xcb_ungrab_keyboard(c, XCB_CURRENT_TIME);
  xcb_disconnect(c);
  return held;
}

// What xdotool prints, trimmed; empty when it failed.
inline QString xdotoolOut(const QStringList& args) {
  auto r = run("xdotool", args);
  return r ? QString::fromUtf8(*r).trimmed() : QString();
}
inline QString activeWindow() { return xdotoolOut({"getactivewindow"}); }
inline QString focusWindow() { return xdotoolOut({"getwindowfocus", "-f"}); }

// A window of the test's own, 400 x 200 at (0, 700) below the panel's
// surface, that counts the button presses it gets.
class Below {
 public:
  Below() : c_(xcb_connect(nullptr, nullptr)) {
    xcb_screen_t* s = xcb_setup_roots_iterator(xcb_get_setup(c_)).data;
    w_ = xcb_generate_id(c_);
    const std::uint32_t values[] = {s->white_pixel, XCB_EVENT_MASK_BUTTON_PRESS};
    xcb_create_window(c_, XCB_COPY_FROM_PARENT, w_, s->root, 0, 700, 400, 200, 0, XCB_WINDOW_CLASS_INPUT_OUTPUT,
                      s->root_visual, XCB_CW_BACK_PIXEL | XCB_CW_EVENT_MASK, values);
    xcb_map_window(c_, w_);
    xcb_flush(c_);
  }
  ~Below() { xcb_disconnect(c_); }
  QString id() const { return QString::number(w_); }
  // Where on the root it is now; the window manager framed it.
  QPoint origin() {
    xcb_screen_t* s = xcb_setup_roots_iterator(xcb_get_setup(c_)).data;
    auto* t = xcb_translate_coordinates_reply(c_, xcb_translate_coordinates(c_, w_, s->root, 0, 0), nullptr);
    const QPoint p = t ? QPoint(t->dst_x, t->dst_y) : QPoint(-1, -1);
    std::free(t);
    return p;
  }
  int presses() {
    while (xcb_generic_event_t* e = xcb_poll_for_event(c_)) {
      if ((e->response_type & 0x7f) == XCB_BUTTON_PRESS) ++presses_;
      std::free(e);
    }
    return presses_;
  }

 private:
  xcb_connection_t* c_;
  xcb_window_t w_ = 0;
  int presses_ = 0;
};

// The whole screen as vd-screenshot reads it from the root, saved in the
// build folder under `name` so a failure can be looked at.
inline QImage rootShot(const QString& name) {
  const QString file = QStringLiteral(VD_BINARY_DIR "/") + name;
  if (!run(QStringLiteral(VD_BINARY_DIR "/tools/vd-screenshot"), {file})) return {};
  return QImage(file);
}
inline int brightness(const QColor& c) { return c.red() + c.green() + c.blue(); }
inline bool near(const QColor& a, const QColor& b, int tolerance) {
  return std::abs(a.red() - b.red()) <= tolerance && std::abs(a.green() - b.green()) <= tolerance &&
         std::abs(a.blue() - b.blue()) <= tolerance;
}

// Dark text on a light ground, enlarged for the recognizer; one blank
// stands for any run of white space, line breaks included.
inline std::string readText(const QImage& shot) {
  QImage part = shot.convertToFormat(QImage::Format_Grayscale8);
  part = part.scaled(part.size() * 2, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
  QByteArray png;
  QBuffer buf(&png);
  buf.open(QIODevice::WriteOnly);
  part.save(&buf, "PNG");
  return QString::fromStdString(TesseractRecognizer().recognise(Bytes(png.begin(), png.end())).text)
      .simplified()
      .toStdString();
}

inline void settle(int ms) {
  spinFor([] { return false; }, ms);
}

// Where `want` reads on the open panel, on the screen, looked for within
// `part` of the panel (the whole of it when empty) until it shows or 15 s
// have passed; each look is saved as screenshots/<name>.png.
inline std::optional<QRect> textOnPanel(const QString& name, const std::string& want, QRect part = {}) {
  std::filesystem::create_directories(std::filesystem::path(VD_BINARY_DIR) / "screenshots");
  std::optional<QRect> found;
  spinFor([&] {
    const QRect g = panelWindow().geometry;
    const QImage shot = rootShot(QStringLiteral("screenshots/") + name + QStringLiteral(".png"));
    if (shot.isNull() || g.isEmpty()) return false;
    const QRect area = part.isEmpty() ? g : part.translated(g.topLeft()).intersected(g);
    if (auto box = findText(shot.copy(area), want)) found = box->translated(area.topLeft());
    return found.has_value();
  }, 15000);
  return found;
}
// A click by real input at the middle of `box` on the screen.
inline bool clickOn(const QRect& box) {
  const QPoint c = box.center();
  return xdotool({"mousemove", QString::number(c.x()), QString::number(c.y()), "click", "1"});
}

}  // namespace vd::test
