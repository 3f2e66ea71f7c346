// The real vandrel on the test desktop (Xvfb, openbox, the session's
// keyring): the panel by its shortcut, a second launch, shortcuts another
// client holds, and every way of quitting.
#include <gtest/gtest.h>

#include <QBuffer>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QPalette>

#include "Desktop.h"
#include "support/PasteProbe.h"
#include "platform/x11/TesseractRecognizer.h"
#include "platform/x11/X11Probe.h"

namespace vd {
namespace {

using test::panelWindow;
using test::settle;
using test::spinFor;
using test::Vandrel;
using test::xdotool;

const std::string kClip = "quarterly figures from the spreadsheet";

// A screenshot of the screen under build/, and the text recognised in the
// panel's part of it.
struct Shot {
  QImage image;
  std::string text;
};
Shot screenshot(const QString& name, const QRect& area) {
  const QString file = QStringLiteral(VD_BINARY_DIR "/") + name;
  Shot s;
  if (!test::run(QStringLiteral(VD_BINARY_DIR "/tools/vd-screenshot"), {file})) return s;
  s.image.load(file);
  // Light text on dark and coloured rows: made black on white and enlarged,
  // it reads like print.
  QImage part = s.image.copy(area).convertToFormat(QImage::Format_Grayscale8);
  for (int y = 0; y < part.height(); ++y) {
    uchar* row = part.scanLine(y);
    for (int x = 0; x < part.width(); ++x) row[x] = row[x] > 120 ? 0 : 255;
  }
  part = part.scaled(part.size() * 2, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
  QByteArray png;
  {
    QBuffer buf(&png);
    buf.open(QIODevice::WriteOnly);
    part.save(&buf, "PNG");
  }
  s.text = TesseractRecognizer().recognise(Bytes(png.begin(), png.end())).text;
  return s;
}

bool copyAndWait(Vandrel& app, const std::string& text) {
  const auto before = app.historyWritten();
  if (!test::xclipCopy(QByteArray::fromStdString(text))) return false;
  // Recorded: the history has taken a write since.
  return spinFor([&] { return app.historyWritten() != before; }, 15000) && app.running();
}

TEST(VandrelApp, SuperVOpensThePanelHoldingTheKeyboardAndClosesIt) {
  Vandrel app;
  ASSERT_TRUE(app.start());
  ASSERT_TRUE(copyAndWait(app, kClip));
  EXPECT_FALSE(panelWindow().viewable);

  ASSERT_TRUE(xdotool({"key", "super+v"}));
  ASSERT_TRUE(spinFor([] { return panelWindow().viewable; }, 15000)) << app.log();
  // Top centre, under the 24 px band the panel keeps when the desktop has
  // no top panel, and it holds the keyboard.
  const QRect g = panelWindow().geometry;
  EXPECT_EQ(g, QRect((1920 - 1184) / 2, 24, 1184, 632));
  ASSERT_TRUE(spinFor([] { return test::keyboardHeldElsewhere(); }, 10000));
  // Mapped comes before painted: looked at until the first frame is up.
  // Without a compositor the surface is opaque, in the desktop palette's
  // window colour.
  const QColor panelColour = QGuiApplication::palette().color(QPalette::Window);
  Shot shot;
  spinFor([&] {
    shot = screenshot("e2e-panel-open.png", g);
    // Its texts fade in after the surface has grown.
    return !shot.image.isNull() && shot.image.pixelColor(g.x() + 46, g.y() + 380) == panelColour &&
           shot.text.find("Filter") != std::string::npos &&
           shot.text.find("quarterly figures") != std::string::npos;
  }, 20000);
  ASSERT_FALSE(shot.image.isNull());
  EXPECT_NE(shot.text.find("quarterly figures"), std::string::npos) << shot.text;
  EXPECT_NE(shot.text.find("Filter"), std::string::npos) << shot.text;
  // The panel's own colour at a point of its background, and the screen
  // around it untouched.
  EXPECT_EQ(shot.image.pixelColor(g.x() + 46, g.y() + 380).name(), panelColour.name());
  EXPECT_EQ(shot.image.pixelColor(100, 700).name(), "#000000");

  // Again: closed, and the keyboard is back.
  ASSERT_TRUE(xdotool({"key", "super+v"}));
  ASSERT_TRUE(spinFor([] { return !panelWindow().viewable; }, 15000));
  EXPECT_FALSE(test::keyboardHeldElsewhere());

  // A one-second hold toggles once.
  ASSERT_TRUE(xdotool({"keydown", "super+v"}));
  ASSERT_TRUE(spinFor([] { return panelWindow().viewable; }, 15000));
  // Held long enough for the server's auto-repeat to start.
  settle(1000);
  EXPECT_TRUE(panelWindow().viewable);
  ASSERT_TRUE(xdotool({"keyup", "v"}));
  ASSERT_TRUE(xdotool({"keyup", "super"}));
  settle(300);
  EXPECT_TRUE(panelWindow().viewable);
  // Esc closes it.
  ASSERT_TRUE(xdotool({"key", "Escape"}));
  EXPECT_TRUE(spinFor([] { return !panelWindow().viewable; }, 15000));
  EXPECT_TRUE(app.running());
}

// Queue by shortcut: Super+Ctrl+C copies the selection of the application in
// front into the queue, Super+Ctrl+V pastes it into another one.
TEST(VandrelApp, TheQueueShortcutsCopyFromOneProbeAndPasteIntoAnother) {
  Vandrel app;
  ASSERT_TRUE(app.start());
  test::PasteProbe from("vd-probe-from"), into("vd-probe-into");
  ASSERT_TRUE(from.started() && into.started());
  const QString text = "invoice 4711 for the garden";
  ASSERT_TRUE(from.focus());
  ASSERT_TRUE(xdotool({"type", "--delay", "5", text}));
  ASSERT_EQ(from.waitText(text), text);
  ASSERT_TRUE(xdotool({"key", "ctrl+a"}));
  ASSERT_EQ(from.nextKey(), "ctrl+a");
  ASSERT_TRUE(xdotool({"key", "super+ctrl+c"}));
  // The copy keystroke it posts reaches the probe, and the clip that copy
  // gives is queued.
  ASSERT_EQ(from.nextKey(15000), "ctrl+c") << app.log();
  ASSERT_TRUE(spinFor([&] { return app.log().find("queued clip, queue size 1\n") != std::string::npos; }, 15000))
      << app.log();

  ASSERT_TRUE(into.focus());
  ASSERT_TRUE(xdotool({"key", "super+ctrl+v"}));
  EXPECT_EQ(into.waitText(text, 15000), text) << app.log();
}

TEST(VandrelApp, ASecondLaunchOpensTheFirstsPanelAndQuitAfterZeroEndsIt) {
  Vandrel app;
  ASSERT_TRUE(app.start());
  const auto second = app.launchAgain();
  EXPECT_EQ(second.exitCode, 0);
  EXPECT_LT(second.ms, 2000);
  EXPECT_EQ(second.out.trimmed(), "Vandrel is already running.");
  EXPECT_TRUE(spinFor([] { return panelWindow().viewable; }, 15000));

  const auto quit = app.launchAgain({"--quit-after=0"});
  EXPECT_EQ(quit.exitCode, 0);
  EXPECT_TRUE(app.endsCleanly());
  EXPECT_EQ(app.lastLogLine(), "quit");
  // The next launch is a first one again.
  EXPECT_FALSE(std::filesystem::exists(app.data() / "instance.sock"));
}

TEST(VandrelApp, AStaleSocketIsReplacedByTheNextLaunch) {
  Vandrel app;
  {
    Vandrel::Launch l;
    // A first run killed outright leaves its socket behind.
    ASSERT_TRUE(app.start());
    app.signal(SIGKILL);
    ASSERT_TRUE(spinFor([&] { return !app.running(); }));
    ASSERT_TRUE(std::filesystem::exists(app.data() / "instance.sock"));
  }
  ASSERT_TRUE(app.start());
  const auto second = app.launchAgain({"--open-window"});
  EXPECT_EQ(second.exitCode, 0);
  EXPECT_TRUE(spinFor([] { return panelWindow().viewable; }, 15000));
}

// Another client holds Super+V before vandrel starts: every lock variant,
// or only the NumLock one.
TEST(VandrelApp, AShortcutAnotherClientHoldsIsReportedAndTheRestWork) {
  for (bool onlyNumLock : {false, true}) {
    xcb_connection_t* rival = xcb_connect(nullptr, nullptr);
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(rival)).data->root;
    const uint16_t super = XCB_MOD_MASK_4, num = XCB_MOD_MASK_2, caps = XCB_MOD_MASK_LOCK;
    std::vector<uint16_t> variants = {uint16_t(super | num)};
    if (!onlyNumLock) variants = {super, uint16_t(super | caps), uint16_t(super | num), uint16_t(super | caps | num)};
    for (uint16_t m : variants) xcb_grab_key(rival, 1, root, m, 55, XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC);
    free(xcb_get_input_focus_reply(rival, xcb_get_input_focus(rival), nullptr));

    Vandrel app;
    ASSERT_TRUE(app.start());
    EXPECT_NE(app.log().find("hotkey errors: window\n"), std::string::npos) << app.log();
    // The others are bound: the rival cannot take Super+Ctrl+C.
    auto* e = xcb_request_check(rival, xcb_grab_key_checked(rival, 1, root, XCB_MOD_MASK_4 | XCB_MOD_MASK_CONTROL,
                                                            54, XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC));
    EXPECT_TRUE(e && e->error_code == 10) << onlyNumLock;
    std::free(e);
    // The panel, opened by a switch, says why Super+V does nothing.
    ASSERT_EQ(app.launchAgain({"--open-window"}).exitCode, 0);
    ASSERT_TRUE(spinFor([] { return panelWindow().viewable; }, 15000));
    Shot shot;
    spinFor([&] {
      shot = screenshot(onlyNumLock ? "e2e-hotkey-numlock.png" : "e2e-hotkey-taken.png", panelWindow().geometry);
      return shot.text.find("Another app") != std::string::npos;
    }, 20000);
    EXPECT_NE(shot.text.find("Another app already uses Super+V"), std::string::npos) << shot.text;
    xcb_disconnect(rival);
  }
}

TEST(VandrelApp, EveryQuitEndsWithQuitAndLeavesAWholeHistory) {
  struct Way {
    const char* name;
    int signal;  // 0: the switch
  };
  for (const Way way : {Way{"SIGTERM", SIGTERM}, Way{"SIGINT", SIGINT}, Way{"--quit-after=0.5", 0}}) {
    Vandrel app;
    ASSERT_TRUE(app.start(way.signal ? QStringList{} : QStringList{"--quit-after=3"})) << way.name;
    ASSERT_TRUE(copyAndWait(app, kClip)) << way.name;
    if (way.signal) {
      app.signal(way.signal);
    } else {
      // The first instance obeys a second launch's switch.
      ASSERT_EQ(app.launchAgain({"--quit-after=0.5"}).exitCode, 0);
    }
    EXPECT_TRUE(app.endsCleanly(way.signal ? 5000 : 2500)) << way.name;
    EXPECT_EQ(app.lastLogLine(), "quit") << way.name;
    EXPECT_FALSE(std::filesystem::exists(app.data() / "history.db-wal")) << way.name;
    const auto check = test::checkHistory(app.data() / "history.db", kClip);
    EXPECT_EQ(check.integrity, "ok") << way.name;
    EXPECT_EQ(check.matching, 1) << way.name;
  }
}

// The X server goes away under a running vandrel: it ends instead of
// hanging, and the next start finds the history whole, the clip included.
TEST(VandrelApp, AnXServerThatGoesAwayEndsItAndTheNextStartRecovers) {
  QString display;
  for (int n = 200; n < 300 && display.isEmpty(); ++n)
    if (!QFile::exists(QString("/tmp/.X11-unix/X%1").arg(n)) && !QFile::exists(QString("/tmp/.X%1-lock").arg(n)))
      display = QString(":%1").arg(n);
  ASSERT_FALSE(display.isEmpty());
  QProcess xvfb;
  // No reset when the test's own probe leaves.
  xvfb.start("Xvfb", {display, "-screen", "0", "1280x800x24", "-nolisten", "tcp", "-noreset"});
  ASSERT_TRUE(xvfb.waitForStarted(5000));
  ASSERT_TRUE(spinFor([&] { return X11Probe::offers(display.toStdString()).answers; }));

  Vandrel app;
  app.env().insert("DISPLAY", display);
  ASSERT_TRUE(app.start());
  const auto before = app.historyWritten();
  QProcess xclip;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert("DISPLAY", display);
  xclip.setProcessEnvironment(env);
  xclip.start("xclip", {"-selection", "clipboard", "-i"});
  ASSERT_TRUE(xclip.waitForStarted(5000));
  xclip.write(QByteArray::fromStdString(kClip));
  xclip.closeWriteChannel();
  // Recorded: the store's write-ahead log holds it.
  ASSERT_TRUE(spinFor([&] { return app.historyWritten() != before; }, 15000));

  xvfb.terminate();
  ASSERT_TRUE(xvfb.waitForFinished(5000));
  EXPECT_TRUE(spinFor([&] { return !app.running(); }, 5000));
  xclip.kill();
  xclip.waitForFinished(2000);

  app.env().insert("DISPLAY", qEnvironmentVariable("DISPLAY"));
  ASSERT_TRUE(app.start());
  app.signal(SIGTERM);
  ASSERT_TRUE(app.endsCleanly());
  const auto check = test::checkHistory(app.data() / "history.db", kClip);
  EXPECT_EQ(check.integrity, "ok");
  EXPECT_EQ(check.matching, 1);
}

TEST(VandrelApp, ADisplayThatWillNotOpenIsAnError) {
  Vandrel app;
  app.env().insert("DISPLAY", ":999");
  const auto l = app.launchAgain();
  EXPECT_EQ(l.exitCode, 1);
  EXPECT_NE(l.out.indexOf("cannot open the X display"), -1) << l.out.toStdString();
  EXPECT_LT(l.ms, 3000);
}

}  // namespace
}  // namespace vd
