// The real vandrel's tray icon on the test desktop: as a StatusNotifierItem
// read by our watcher and host (tools/tray-host), docked into trayer over
// XEmbed, and with no tray at all; and the launch-at-login entry it writes.
#include <gtest/gtest.h>

#include <QBuffer>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QSettings>

#include <cmath>

#include "Desktop.h"
#include "app/status/StatusItemController.h"
#include "platform/x11/TesseractRecognizer.h"
#include "support/PasteProbe.h"

namespace vd {
namespace {

using test::panelWindow;
using test::readText;
using test::spinFor;
using test::Vandrel;
using test::xdotool;

const QString kHost = QStringLiteral(VD_BINARY_DIR "/tools/vd-tray-host");
const QString kShots = QStringLiteral(VD_BINARY_DIR "/status/");

// A line-reading child process, bounded in every wait.
class Child {
 public:
  Child(const QString& program, const QStringList& args) {
    proc_.setProcessChannelMode(QProcess::MergedChannels);
    proc_.setProgram(program);
    proc_.setArguments(args);
    start();
  }
  void start() {
    proc_.start();
    proc_.waitForStarted(5000);
  }
  ~Child() { stop(); }
  void stop() {
    if (proc_.state() == QProcess::NotRunning) return;
    proc_.terminate();
    if (!proc_.waitForFinished(3000)) {
      proc_.kill();
      proc_.waitForFinished(2000);
    }
  }
  bool running() const { return proc_.state() != QProcess::NotRunning; }
  // Everything it printed so far.
  const QString& out() {
    out_ += QString::fromUtf8(proc_.readAll());
    return out_;
  }
  bool waitFor(const QString& text, int ms = 15000, qsizetype from = 0) {
    return spinFor([&] { return out().indexOf(text, from) >= 0; }, ms);
  }
  int count(const QString& line) { return int(out().count(line + '\n')); }

 private:
  QProcess proc_;
  QString out_;
};

// Our watcher and host; its client calls go to whichever runs.
struct TrayHost : Child {
  TrayHost() : Child(kHost, {"serve"}) {}
  static QString ask(const QStringList& args) {
    auto out = test::run(kHost, args);
    return out ? QString::fromUtf8(*out).trimmed() : QStringLiteral("<failed>");
  }
  // Where the watcher's output stands once all it heard so far is printed.
  qsizetype mark(const QString& name) {
    if (!test::run(kHost, {"mark", name}) || !waitFor("mark " + name + '\n')) return -1;
    return out().indexOf("mark " + name + '\n');
  }
  static QStringList menu() { return ask({"menu"}).split('\n'); }
  static QString tooltip() { return ask({"tooltip"}); }
  static bool click(const QString& label) { return test::run(kHost, {"click", label}).has_value(); }
  static QImage icon(const QString& name) {
    const QString file = kShots + name;
    if (!test::run(kHost, {"icon", file})) return {};
    return QImage(file).convertToFormat(QImage::Format_ARGB32);
  }
};

const QStringList kFreshMenu{
    "Open Vandrel    Super+V",
    "-",
    "Pause saving >",
    "  5 minutes",
    "  15 minutes",
    "  1 hour",
    "  Until I resume",
    "-",
    "Queue: 0 clips",
    "Vadedu Radi    Shift+Ctrl+2",
    "-",
    "Settings…",
    "Check for Updates…",
    "-",
    "Quit Vandrel",
};

// The windows on the display as a test looks for them.
struct Found {
  xcb_window_t id = XCB_NONE;
  QRect rect;  // on the root
};

std::string text(xcb_connection_t* c, xcb_window_t w, xcb_atom_t property) {
  auto* r = xcb_get_property_reply(c, xcb_get_property(c, 0, w, property, XCB_GET_PROPERTY_TYPE_ANY, 0, 64), nullptr);
  std::string s = r ? std::string(static_cast<const char*>(xcb_get_property_value(r)),
                                  std::size_t(xcb_get_property_value_length(r)))
                    : "";
  std::free(r);
  return s;
}

// The first viewable window below `top` (depth first) that `match` takes.
template <class F>
Found findWindow(F match) {
  Found found;
  xcb_connection_t* c = xcb_connect(nullptr, nullptr);
  if (xcb_connection_has_error(c)) {
    xcb_disconnect(c);
    return found;
  }
  const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
  std::vector<xcb_window_t> todo{root};
  while (!todo.empty() && found.id == XCB_NONE) {
    const xcb_window_t w = todo.back();
    todo.pop_back();
    auto* tree = xcb_query_tree_reply(c, xcb_query_tree(c, w), nullptr);
    if (!tree) continue;
    const xcb_window_t* kids = xcb_query_tree_children(tree);
    for (int i = xcb_query_tree_children_length(tree) - 1; i >= 0; --i) todo.push_back(kids[i]);
    std::free(tree);
    if (w == root) continue;
    auto* attr = xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, w), nullptr);
    const bool viewable = attr && attr->map_state == XCB_MAP_STATE_VIEWABLE;
    std::free(attr);
    if (!viewable) continue;
    auto* geo = xcb_get_geometry_reply(c, xcb_get_geometry(c, w), nullptr);
    auto* at = xcb_translate_coordinates_reply(c, xcb_translate_coordinates(c, w, root, 0, 0), nullptr);
    if (geo && at) {
      const QRect rect(at->dst_x, at->dst_y, geo->width, geo->height);
      if (match(text(c, w, XCB_ATOM_WM_NAME), text(c, w, XCB_ATOM_WM_CLASS), rect)) found = {w, rect};
    }
    std::free(geo);
    std::free(at);
  }
  xcb_disconnect(c);
  return found;
}

// WM_CLASS holds the instance and the class, each ending in a NUL.
bool ofClass(const std::string& wmClass, const char* cls) {
  return wmClass.find(std::string(cls) + '\0') != std::string::npos;
}

// trayer's panel, and our icon docked in it.
Found trayerPanel() {
  return findWindow([](const std::string& name, const std::string& cls, const QRect&) {
    return name == "panel" && ofClass(cls, "trayer");
  });
}
Found dockedIcon() {
  const Found panel = trayerPanel();
  if (!panel.id) return {};
  return findWindow([&](const std::string&, const std::string& cls, const QRect& r) {
    return ofClass(cls, "Vandrel") && panel.rect.contains(r);
  });
}
// A window of ours larger than an icon: the dialog, or the menu.
Found ourWindow(int minWidth, int minHeight) {
  return findWindow([&](const std::string&, const std::string& cls, const QRect& r) {
    return ofClass(cls, "Vandrel") && r.width() > minWidth && r.height() > minHeight;
  });
}
Found ourDialog() { return ourWindow(100, 40); }

// An XEmbed tray along the top right of the screen.
struct Trayer : Child {
  Trayer()
      : Child("trayer", {"--edge", "top", "--align", "right", "--widthtype", "pixel", "--width", "120",
                         "--height", "32", "--SetDockType", "true", "--transparent", "false", "--tint",
                         "0xdddddd", "--distance", "0"}) {}
  // Under a heavy load trayer has been seen to give up on the display at
  // start; it is started again then.
  bool up() {
    for (int attempt = 0; attempt < 3; ++attempt) {
      if (spinFor([&] { return trayerPanel().id != XCB_NONE || !running(); }, 15000) && running()) return true;
      stop();
      start();
    }
    return false;
  }
};

QImage screenshot(const QString& name, const QRect& area) {
  QDir().mkpath(kShots);
  const QString file = kShots + name;
  if (!test::run(QStringLiteral(VD_BINARY_DIR "/tools/vd-screenshot"),
                 {file, QString::number(area.x()), QString::number(area.y()), QString::number(area.width()),
                  QString::number(area.height())}))
    return {};
  return QImage(file).convertToFormat(QImage::Format_ARGB32);
}


// How many pixels of two equal pictures differ, inside and outside the
// badge's ring (its centre and radius as fractions of the side).
struct Difference {
  int inside = 0;
  int outside = 0;
};
Difference differ(const QImage& a, const QImage& b, const QRect& glyph) {
  Difference d;
  const double s = glyph.width() / 18.0;
  const double cx = glyph.x() + 14.1 * s, cy = glyph.y() + 14.1 * s, ring = 4.45 * s + 1.0;
  for (int y = 0; y < a.height(); ++y)
    for (int x = 0; x < a.width(); ++x) {
      if (a.pixel(x, y) == b.pixel(x, y)) continue;
      (std::hypot(x + 0.5 - cx, y + 0.5 - cy) <= ring ? d.inside : d.outside)++;
    }
  return d;
}

TEST(TrayOverDBus, TheMenuPausesResumesCountsTheQueueAndQuits) {
  TrayHost host;
  ASSERT_TRUE(host.waitFor("watching")) << host.out().toStdString();
  Vandrel app;
  ASSERT_TRUE(app.start());
  ASSERT_TRUE(host.waitFor("registered ")) << host.out().toStdString();
  EXPECT_EQ(app.log().find(StatusItemController::kNoTray), std::string::npos);

  EXPECT_EQ(TrayHost::menu(), kFreshMenu);
  EXPECT_EQ(TrayHost::tooltip(), "Vandrel");
  const QImage normal = TrayHost::icon("dbus-normal.png");
  ASSERT_FALSE(normal.isNull());
  // The item's first icon and tooltip may reach the host after it subscribed
  // or before: count only from here.
  const qsizetype since = host.mark("before-pause");
  ASSERT_GE(since, 0) << host.out().toStdString();

  ASSERT_TRUE(TrayHost::click("15 minutes"));
  ASSERT_TRUE(spinFor([] { return TrayHost::tooltip() == "Vandrel, saving is paused"; }));
  const QImage paused = TrayHost::icon("dbus-paused.png");
  ASSERT_EQ(paused.size(), normal.size());
  const Difference badge = differ(normal, paused, paused.rect());
  EXPECT_GT(badge.inside, 0) << "the pause badge";
  EXPECT_EQ(badge.outside, 0);
  QStringList menu = TrayHost::menu();
  ASSERT_GE(menu.size(), 4);
  EXPECT_EQ(menu[2], "Resume saving");
  EXPECT_TRUE(menu[3].startsWith("[Paused until ")) << menu[3].toStdString();

  ASSERT_TRUE(TrayHost::click("Resume saving"));
  ASSERT_TRUE(spinFor([] { return TrayHost::tooltip() == "Vandrel"; }));
  EXPECT_EQ(TrayHost::icon("dbus-resumed.png"), normal);
  EXPECT_EQ(TrayHost::menu(), kFreshMenu);

  // Three clips into the queue by its shortcut.
  test::PasteProbe probe("vd-probe-queue");
  ASSERT_TRUE(probe.started());
  ASSERT_TRUE(probe.focus());
  int n = 0;
  for (const char* clip : {"first for the queue", "second for the queue", "third for the queue"}) {
    ASSERT_TRUE(probe.set(clip));
    ASSERT_TRUE(xdotool({"key", "super+ctrl+c"}));
    const std::string queued = "queued clip, queue size " + std::to_string(++n) + "\n";
    ASSERT_TRUE(spinFor([&] { return app.log().find(queued) != std::string::npos; }, 15000)) << app.log();
  }
  EXPECT_TRUE(TrayHost::menu().contains("Queue: 3 clips"));
  ASSERT_TRUE(TrayHost::click("Queue: 3 clips"));
  EXPECT_TRUE(spinFor([] { return panelWindow().viewable; }, 15000)) << "the panel, on the queue";
  // Mapped comes before the grab: an Esc in between would go elsewhere.
  EXPECT_TRUE(spinFor([] { return test::keyboardHeldElsewhere(); }, 15000)) << "the panel has the keyboard";
  ASSERT_TRUE(xdotool({"key", "Escape"}));
  EXPECT_TRUE(spinFor([] { return !panelWindow().viewable; }, 15000));

  // One change for the pause, one for the resume. (That a quiet tick sets
  // nothing is the unit tests' part: this run is shorter than a tick.)
  const qsizetype until = host.mark("after-resume");
  ASSERT_GE(until, since) << host.out().toStdString();
  const QString heard = host.out().mid(since, until - since);
  EXPECT_EQ(heard.count("signal NewToolTip\n"), 2) << heard.toStdString();
  EXPECT_EQ(heard.count("signal NewIcon\n"), 2) << heard.toStdString();

  ASSERT_TRUE(TrayHost::click("Quit Vandrel"));
  EXPECT_TRUE(app.endsCleanly());
  EXPECT_EQ(app.lastLogLine(), "quit");
  EXPECT_FALSE(std::filesystem::exists(app.data() / "history.db-wal")) << "checkpointed";
  EXPECT_TRUE(host.waitFor("unregistered "));
}

TEST(TrayOverDBus, CheckForUpdatesSaysTheyAreNotSetUp) {
  TrayHost host;
  ASSERT_TRUE(host.waitFor("watching"));
  Vandrel app;
  ASSERT_TRUE(app.start());
  ASSERT_TRUE(host.waitFor("registered "));
  EXPECT_NE(app.log().find("Updater not started: no public key in Info.plist"), std::string::npos);

  ASSERT_TRUE(TrayHost::click("Check for Updates…"));
  Found dialog;
  ASSERT_TRUE(spinFor([&] { return (dialog = ourDialog()).id != XCB_NONE; }, 15000));
  // Drawn once it is mapped; the recognizer waits for the words.
  std::string seen;
  EXPECT_TRUE(spinFor([&] {
    seen = readText(screenshot("updates-alert.png", dialog.rect));
    return seen.find("Updates are not set up in this build.") != std::string::npos;
  }, 15000)) << seen;
  EXPECT_NE(seen.find("OK"), std::string::npos) << seen;
  ASSERT_TRUE(xdotool({"key", "Return"}));
  EXPECT_TRUE(spinFor([] { return ourDialog().id == XCB_NONE; }, 15000)) << "the default button ends it";
  EXPECT_TRUE(app.running());
}

TEST(TrayOverDBus, AHostThatEndsAndReturnsGetsTheItemBack) {
  auto host = std::make_unique<TrayHost>();
  ASSERT_TRUE(host->waitFor("watching"));
  Vandrel app;
  ASSERT_TRUE(app.start());
  ASSERT_TRUE(host->waitFor("registered "));
  host.reset();
  host = std::make_unique<TrayHost>();
  ASSERT_TRUE(host->waitFor("watching"));
  ASSERT_TRUE(host->waitFor("registered ")) << host->out().toStdString();
  EXPECT_EQ(TrayHost::menu(), kFreshMenu);
  EXPECT_EQ(TrayHost::tooltip(), "Vandrel");

  // The host's left click: the same menu, as a window of our own.
  ASSERT_TRUE(xdotool({"mousemove", "600", "400"}));
  ASSERT_TRUE(test::run(kHost, {"activate"}));
  Found menu;
  ASSERT_TRUE(spinFor([&] { return (menu = ourWindow(150, 150)).id != XCB_NONE; }, 15000));
  EXPECT_TRUE(menu.rect.contains(QPoint(601, 401))) << "at the pointer";
  ASSERT_TRUE(xdotool({"key", "Escape"}));
  EXPECT_TRUE(spinFor([] { return ourWindow(150, 150).id == XCB_NONE; }, 15000));
  EXPECT_TRUE(app.running());
}

TEST(TrayOverXEmbed, TheIconDocksInTrayerShowsThePauseAndOpensTheMenu) {
  Trayer trayer;
  ASSERT_TRUE(trayer.up()) << trayer.out().toStdString();
  Vandrel app;
  ASSERT_TRUE(app.start());
  Found icon;
  ASSERT_TRUE(spinFor([&] { return (icon = dockedIcon()).id != XCB_NONE; }, 15000)) << app.log();
  EXPECT_EQ(app.log().find(StatusItemController::kNoTray), std::string::npos);

  // The glyph sits in the middle of the icon's window, drawn in the
  // palette's text colour on the tray's ground.
  const QRect glyph = QRect(0, 0, 22, 22).translated(icon.rect.center() - QPoint(10, 10));
  QImage normal;
  ASSERT_TRUE(spinFor([&] {
    normal = screenshot("xembed-normal.png", glyph);
    return !normal.isNull() && qGray(normal.pixel(18, 9)) < 80;
  }, 15000)) << "the front card is drawn";
  screenshot("xembed-tray-normal.png", trayerPanel().rect);
  EXPECT_GT(qGray(normal.pixel(1, 1)), 180) << "the tray shows through the corner";

  const QPoint at = icon.rect.center();
  ASSERT_TRUE(xdotool({"mousemove", QString::number(at.x()), QString::number(at.y()), "click", "3"}));
  Found menu;
  ASSERT_TRUE(spinFor([&] {
    return (menu = ourWindow(150, 150)).id != XCB_NONE;
  }, 15000));
  std::string seen;
  EXPECT_TRUE(spinFor([&] {
    seen = readText(screenshot("xembed-menu.png", menu.rect));
    return seen.find("Quit Vandrel") != std::string::npos;
  }, 15000)) << seen;

  // Down to "Pause saving", into its submenu, down to "15 minutes".
  for (const char* key : {"Down", "Down", "Right", "Down", "Return"}) ASSERT_TRUE(xdotool({"key", key}));
  QImage paused;
  ASSERT_TRUE(spinFor([&] {
    paused = screenshot("xembed-paused.png", glyph);
    return !paused.isNull() && paused != normal;
  }, 15000)) << app.log();
  const Difference badge = differ(normal, paused, QRect(1, 1, 20, 20));
  EXPECT_GT(badge.inside, 0);
  EXPECT_EQ(badge.outside, 0) << "paused differs only inside the badge's ring";
  screenshot("xembed-tray-paused.png", trayerPanel().rect);

  // A left click opens the same menu, built afresh for the pause (its
  // disabled "Paused until" row is too faint for the recognizer; the D-Bus
  // test reads it).
  ASSERT_TRUE(spinFor([] { return ourWindow(150, 150).id == XCB_NONE; }, 15000));
  ASSERT_TRUE(xdotool({"mousemove", QString::number(at.x()), QString::number(at.y()), "click", "1"}));
  ASSERT_TRUE(spinFor([&] { return (menu = ourWindow(150, 150)).id != XCB_NONE; }, 15000));
  EXPECT_TRUE(spinFor([&] {
    seen = readText(screenshot("xembed-menu-paused.png", menu.rect));
    return seen.find("Resume saving") != std::string::npos;
  }, 15000)) << seen;
  ASSERT_TRUE(xdotool({"key", "Escape"}));
  EXPECT_TRUE(spinFor([] { return ourWindow(150, 150).id == XCB_NONE; }, 15000));

  // "Open Vandrel" opens the panel once the menu has let go of the keyboard.
  ASSERT_TRUE(xdotool({"mousemove", QString::number(at.x()), QString::number(at.y()), "click", "3"}));
  ASSERT_TRUE(spinFor([&] { return ourWindow(150, 150).id != XCB_NONE; }, 15000));
  for (const char* key : {"Down", "Return"}) ASSERT_TRUE(xdotool({"key", key}));
  EXPECT_TRUE(spinFor([] { return panelWindow().viewable; }, 15000)) << app.log();
  EXPECT_TRUE(spinFor([] { return test::keyboardHeldElsewhere(); }, 15000)) << "the panel has the keyboard";
  ASSERT_TRUE(xdotool({"key", "Escape"}));
  EXPECT_TRUE(spinFor([] { return !panelWindow().viewable; }, 15000));
  EXPECT_TRUE(app.running());
}

TEST(TrayOverXEmbed, WithoutATrayItSaysSoKeepsTheShortcutsAndDocksInATrayerStartedLater) {
  Vandrel app;
  ASSERT_TRUE(app.start());
  EXPECT_NE(app.log().find(StatusItemController::kNoTray), std::string::npos) << app.log();

  ASSERT_TRUE(xdotool({"key", "super+v"}));
  EXPECT_TRUE(spinFor([] { return panelWindow().viewable; }, 15000)) << "the panel by its shortcut";
  EXPECT_TRUE(spinFor([] { return test::keyboardHeldElsewhere(); }, 15000)) << "the panel has the keyboard";
  ASSERT_TRUE(xdotool({"key", "Escape"}));
  EXPECT_TRUE(spinFor([] { return !panelWindow().viewable; }, 15000));

  Trayer trayer;
  ASSERT_TRUE(trayer.up());
  EXPECT_TRUE(spinFor([] { return dockedIcon().id != XCB_NONE; }, 15000));
  EXPECT_TRUE(spinFor([&] { return app.log().find(StatusItemController::kTrayArrived) != std::string::npos; }, 15000));

  // A tray that ends and comes back gets the icon again.
  trayer.stop();
  EXPECT_TRUE(spinFor([] { return trayerPanel().id == XCB_NONE; }, 15000));
  Trayer again;
  ASSERT_TRUE(again.up());
  EXPECT_TRUE(spinFor([] { return dockedIcon().id != XCB_NONE; }, 15000));
  EXPECT_TRUE(app.running());
}

TEST(LoginItemOnTheDesktop, TheFirstLaunchWritesAValidEntryWhoseExecStartsUs) {
  Vandrel app;
  const std::filesystem::path entry =
      app.env().value("XDG_CONFIG_HOME").toStdString() + "/autostart/com.vandrel.app.desktop";
  ASSERT_TRUE(app.start());
  EXPECT_NE(app.log().find("login item: switched on by default, state on\n"), std::string::npos) << app.log();
  ASSERT_TRUE(std::filesystem::exists(entry));
  const std::string written = Vandrel::readAll(entry);

  QProcess validate;
  validate.setProcessChannelMode(QProcess::MergedChannels);
  validate.start("desktop-file-validate", {QString::fromStdString(entry.string())});
  ASSERT_TRUE(validate.waitForFinished(10000));
  EXPECT_EQ(validate.exitCode(), 0) << validate.readAll().toStdString();
  EXPECT_EQ(validate.readAll().trimmed(), "") << "no warnings either";

  // Exec names the binary that wrote it; run as the desktop runs it, it
  // reaches the running instance.
  QSettings desktop(QString::fromStdString(entry.string()), QSettings::IniFormat);
  const QString exec = desktop.value("Desktop Entry/Exec").toString();
  ASSERT_FALSE(exec.isEmpty()) << written;
  QStringList words = QProcess::splitCommand(exec);
  ASSERT_FALSE(words.isEmpty());
  EXPECT_EQ(QFileInfo(words.front()).canonicalFilePath(), QFileInfo(test::kVandrel).canonicalFilePath());
  QProcess started;
  started.setProcessEnvironment(app.env());
  started.start(words.front(), words.mid(1));
  ASSERT_TRUE(started.waitForFinished(10000));
  EXPECT_EQ(started.exitCode(), 0);
  EXPECT_EQ(started.readAllStandardOutput().trimmed(), "Vandrel is already running.");

  app.signal(SIGTERM);
  ASSERT_TRUE(app.endsCleanly());
  const auto before = std::filesystem::last_write_time(entry);
  ASSERT_TRUE(app.start());
  EXPECT_EQ(Vandrel::readAll(entry), written) << "the second launch changes nothing";
  EXPECT_EQ(std::filesystem::last_write_time(entry), before);
  const std::string log = app.log();
  EXPECT_EQ(log.find("login item: switched on by default"), log.rfind("login item: switched on by default"))
      << "said once";
}

}  // namespace
}  // namespace vd
