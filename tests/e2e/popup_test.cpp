// The post-copy pop-up and the QR result of the real vandrel, with the
// real watcher and encrypted history, while another application is in
// front: the card shows over it without taking its place or its keys, goes
// by itself, stays under the pointer, and lets everything beside it through.
#include <gtest/gtest.h>

#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>

#include <filesystem>
#include <iostream>
#include <map>

#include "Desktop.h"
#include "support/PasteProbe.h"

namespace vd {
namespace {

using test::activeWindow;
using test::focusWindow;
using test::panelWindow;
using test::readText;
using test::rootShot;
using test::settle;
using test::spinFor;
using test::Vandrel;
using test::xdotool;

// The card hangs 560 wide from the middle of the window's top.
QRect cardOf(const QRect& window, int height = 104) { return {window.x() + (1184 - 560) / 2, window.y(), 560, height}; }

bool shown() { return panelWindow().viewable; }
bool gone() { return !panelWindow().viewable; }

bool pointTo(QPoint p) { return xdotool({"mousemove", QString::number(p.x()), QString::number(p.y())}); }
// Where no card ever shows.
const QPoint kAway(200, 950);

// When the program logged the first line holding `text` after `from`, in
// seconds by its own clock.
std::optional<double> loggedAt(const std::string& log, const std::string& text, std::size_t from) {
  const std::size_t hit = log.find(text, from);
  if (hit == std::string::npos) return std::nullopt;
  const std::size_t start = log.rfind('\n', hit) == std::string::npos ? 0 : log.rfind('\n', hit) + 1;
  const QDateTime t =
      QDateTime::fromString(QString::fromStdString(log.substr(start, 23)), QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz"));
  if (!t.isValid()) return std::nullopt;
  return double(t.toMSecsSinceEpoch()) / 1000;
}

// The screen once the card's texts are drawn in full: it grows and fades
// in first.
QImage waitDrawn(const QString& name, const QRect& card) {
  const QRect texts(card.x() + 70, card.y() + 28, 300, 48);
  QImage shot;
  spinFor([&] {
    shot = rootShot(name);
    if (shot.isNull()) return false;
    int darkest = 255 * 3;
    for (int y = texts.top(); y <= texts.bottom(); ++y)
      for (int x = texts.left(); x <= texts.right(); ++x) {
        const QColor c = shot.pixelColor(x, y);
        darkest = std::min(darkest, c.red() + c.green() + c.blue());
      }
    // Dark text on the light card, not the desktop before it is drawn.
    const QColor ground = shot.pixelColor(card.x() + 280, card.y() + 96);
    return darkest < 200 && ground.red() + ground.green() + ground.blue() > 600;
  }, 8000);
  return shot;
}
// Its texts, read inside the rounded corners.
std::string readCard(const QString& name, const QRect& card) {
  const QImage shot = waitDrawn(name, card);
  return shot.isNull() ? std::string() : readText(shot.copy(card.adjusted(14, 8, -14, -8)));
}

void popupOn(Vandrel& app, const QString& more = {}) {
  const auto folder = std::filesystem::path(app.env().value("XDG_CONFIG_HOME").toStdString()) / "vandrel";
  std::filesystem::create_directories(folder);
  std::ofstream(folder / "settings.json") << ("{\"notchPopup\": true" + more.toStdString() + "}");
}

// The program with the pop-up on, and the probe in front with the keyboard.
struct Desk {
  Vandrel app;
  test::PasteProbe probe;
  bool ready = false;

  explicit Desk(const QString& settings = {}) {
    popupOn(app, settings);
    if (!app.start() || !probe.started()) return;
    pointTo(kAway);
    if (!probe.focus()) return;
    // The window's first frame takes the software renderer a while: a
    // first card draws it.
    std::size_t from = 0;
    ready = copy("warming up", &from) &&
            spinFor([&] { return app.log().find("popup: gone", from) != std::string::npos; }, 15000) &&
            spinFor(gone, 5000);
  }
  // Copies through xclip and waits for the card; false when it never came.
  bool copy(const QByteArray& text, std::size_t* from = nullptr) {
    if (from) *from = app.log().size();
    return test::xclipCopy(text) && spinFor(shown, 10000);
  }
};

TEST(PopupOnTheDesktop, ACopyShowsTheCardWhileTheApplicationInFrontKeepsTheKeyboard) {
  Desk d;
  ASSERT_TRUE(d.ready);
  const QString probe = d.probe.window();
  std::size_t from = 0;
  QElapsedTimer t;
  t.start();
  ASSERT_TRUE(d.copy("Lunch moved to noon", &from));
  std::cout << "the card was mapped " << t.elapsed() << " ms after the copy\n";
  // Typing goes on in the probe, at once: the card is gone after 2 s.
  ASSERT_TRUE(xdotool({"type", "--delay", "20", "typed"}));
  EXPECT_EQ(d.probe.waitText("typed"), "typed");
  EXPECT_TRUE(shown());
  EXPECT_EQ(activeWindow(), probe);
  EXPECT_EQ(focusWindow(), probe);
  EXPECT_FALSE(test::keyboardHeldElsewhere());

  const QRect card = cardOf(panelWindow().geometry);
  const std::string seen = readCard("e2e-popup-text.png", card);
  EXPECT_NE(seen.find("Lunch moved to noon"), std::string::npos) << seen;
  EXPECT_NE(seen.find("Copied"), std::string::npos) << seen;
  EXPECT_NE(seen.find("Super+V"), std::string::npos) << seen;

  // Gone 2.0 to 3.0 s after it showed, by the program's own clock.
  ASSERT_TRUE(spinFor([&] { return d.app.log().find("popup: gone", from) != std::string::npos; }, 10000));
  EXPECT_TRUE(spinFor(gone, 2000));
  const std::string log = d.app.log();
  const auto showing = loggedAt(log, "popup: shown, hides after 2.0 s", from);
  const auto end = loggedAt(log, "popup: gone", from);
  ASSERT_TRUE(showing && end) << log.substr(from);
  EXPECT_GE(*end - *showing, 2.0);
  EXPECT_LE(*end - *showing, 3.0);
  EXPECT_NE(log.find("popup: time is up, closing", from), std::string::npos);
  EXPECT_EQ(activeWindow(), probe);
}

TEST(PopupOnTheDesktop, ThePointerOnTheCardKeepsItAndItGoesSoonAfterThePointerLeaves) {
  Desk d;
  ASSERT_TRUE(d.ready);
  std::size_t from = 0;
  ASSERT_TRUE(d.copy("Hold this one", &from));
  const QRect card = cardOf(panelWindow().geometry);
  waitDrawn("e2e-popup-hover.png", card);
  ASSERT_TRUE(pointTo(card.center()));
  ASSERT_TRUE(spinFor([&] { return d.app.log().find("popup: pointer on", from) != std::string::npos; }, 5000));
  // Past its two seconds, and well past the moment it would have gone.
  settle(3000);
  EXPECT_TRUE(shown());
  ASSERT_TRUE(pointTo(kAway));
  ASSERT_TRUE(spinFor([&] { return d.app.log().find("popup: gone", from) != std::string::npos; }, 10000));
  const std::string log = d.app.log();
  const auto left = loggedAt(log, "popup: pointer left", from);
  const auto up = loggedAt(log, "popup: time is up, closing", from);
  ASSERT_TRUE(left && up) << log.substr(from);
  EXPECT_GE(*up - *left, 1.15);
  EXPECT_LE(*up - *left, 1.8);
  EXPECT_EQ(activeWindow(), d.probe.window());
}

TEST(PopupOnTheDesktop, AClickOnTheCardClosesItAndActivatesNothing) {
  Desk d;
  ASSERT_TRUE(d.ready);
  std::size_t from = 0;
  ASSERT_TRUE(d.copy("Click me away", &from));
  const QRect card = cardOf(panelWindow().geometry);
  // Clicked once it is there to see.
  waitDrawn("e2e-popup-click.png", card);
  ASSERT_TRUE(xdotool({"mousemove", QString::number(card.center().x()), QString::number(card.center().y()), "click", "1"}));
  ASSERT_TRUE(spinFor(gone, 5000));
  EXPECT_NE(d.app.log().find("popup: dismissed by click", from), std::string::npos) << d.app.log().substr(from);
  EXPECT_EQ(activeWindow(), d.probe.window());
  EXPECT_EQ(focusWindow(), d.probe.window());
  ASSERT_TRUE(pointTo(kAway));
  ASSERT_TRUE(xdotool({"type", "--delay", "20", "still"}));
  EXPECT_EQ(d.probe.waitText("still"), "still");
}

TEST(PopupOnTheDesktop, EscTypedIntoTheApplicationClosesTheCardAndReachesTheApplication) {
  Desk d;
  ASSERT_TRUE(d.ready);
  std::size_t from = 0;
  ASSERT_TRUE(d.copy("Escape from here", &from));
  ASSERT_TRUE(xdotool({"key", "Escape"}));
  EXPECT_EQ(d.probe.nextKey().value_or(""), "escape");
  ASSERT_TRUE(spinFor(gone, 5000));
  EXPECT_NE(d.app.log().find("popup: closing (Esc (global))", from), std::string::npos);
  EXPECT_EQ(activeWindow(), d.probe.window());
}

// Beside the card the window is neither drawn nor clicked: a window below
// shows there and gets the click, with a compositor and without.
TEST(PopupOnTheDesktop, BesideTheCardTheWindowBelowShowsAndGetsTheClick) {
  Desk d;
  ASSERT_TRUE(d.ready);
  test::Below below;
  ASSERT_TRUE(spinFor([&] {
    auto r = test::run("xprop", {"-id", below.id(), "WM_STATE"});
    return r && r->contains("Normal");
  }, 5000));
  // Under the window's clear right-hand part, clear of the card.
  ASSERT_TRUE(xdotool({"windowmove", "--sync", below.id(), "1300", "20"}));
  ASSERT_TRUE(spinFor([&] { return below.origin().x() >= 1300; }, 5000));
  for (const bool composited : {false, true}) {
    QProcess compositor;
    if (composited) {
      compositor.start("xcompmgr", {});
      ASSERT_TRUE(compositor.waitForStarted(5000));
      ASSERT_TRUE(spinFor([&] { return d.app.log().find("panel: compositor on") != std::string::npos; }, 5000));
    }
    const std::string name = composited ? "composited" : "plain";
    std::size_t from = 0;
    ASSERT_TRUE(d.copy(QByteArray::fromStdString("Beside the card, " + name), &from)) << name;
    const QRect window = panelWindow().geometry;
    const QRect card = cardOf(window);
    waitDrawn(QString::fromStdString("e2e-popup-beside-" + name + "-card.png"), card);
    const QPoint beside = below.origin() + QPoint(100, 40);
    ASSERT_TRUE(window.contains(beside)) << name;
    ASSERT_FALSE(card.adjusted(-30, 0, 30, 30).contains(beside)) << name;
    const QImage shot = rootShot(QString::fromStdString("e2e-popup-beside-" + name + ".png"));
    EXPECT_EQ(shot.pixelColor(beside), QColor(Qt::white)) << name << " " << shot.pixelColor(beside).name().toStdString();
    // The card itself is drawn.
    EXPECT_NE(shot.pixelColor(card.x() + 300, card.y() + 90), QColor(Qt::white)) << name;
    const int before = below.presses();
    ASSERT_TRUE(xdotool({"mousemove", QString::number(beside.x()), QString::number(beside.y()), "click", "1"}));
    EXPECT_TRUE(spinFor([&] { return below.presses() == before + 1; }, 5000)) << name;
    // A click elsewhere is also a way out.
    EXPECT_TRUE(spinFor(gone, 5000)) << name;
    EXPECT_NE(d.app.log().find("popup: closing (click outside)", from), std::string::npos) << name;
    ASSERT_TRUE(pointTo(kAway));
    if (composited) {
      compositor.terminate();
      compositor.waitForFinished(5000);
    }
  }
}

// A one-time code lives in memory only: the card shows it masked while the
// history's files stay as they were, byte for byte.
std::map<std::string, QByteArray> files(const std::filesystem::path& data) {
  std::map<std::string, QByteArray> out;
  auto add = [&](const std::filesystem::path& p) {
    QFile f(QString::fromStdString(p.string()));
    if (f.open(QIODevice::ReadOnly)) out[p.filename().string()] = f.readAll();
  };
  add(data / "history.db");
  add(data / "history.db-wal");
  std::error_code ec;
  for (const auto& e : std::filesystem::recursive_directory_iterator(data / "blobs", ec))
    if (e.is_regular_file()) add(e.path());
  return out;
}

TEST(PopupOnTheDesktop, AOneTimeCodeShowsMaskedAndTouchesNoFile) {
  Desk d;
  ASSERT_TRUE(d.ready);
  // A stored clip first, so the history and its log exist and are at rest.
  ASSERT_TRUE(d.copy("an ordinary clip"));
  ASSERT_TRUE(spinFor(gone, 10000));
  settle(500);
  const auto before = files(d.app.data());
  ASSERT_TRUE(before.count("history.db"));

  ASSERT_TRUE(d.copy("482913"));
  const QRect card = cardOf(panelWindow().geometry);
  const std::string seen = readCard("e2e-popup-code.png", card);
  EXPECT_NE(seen.find("Code copied"), std::string::npos) << seen;
  EXPECT_EQ(seen.find("482913"), std::string::npos) << seen;
  ASSERT_TRUE(spinFor(gone, 10000));
  EXPECT_EQ(files(d.app.data()), before);
}

// A QR code read by Vadedu Radi: the result takes the keyboard and gives it
// back; its link opens through the desktop's handler, a stand-in here that
// writes down what it was given, and only a web link opens.
TEST(PopupOnTheDesktop, AQRResultTakesTheKeysAndOpensOnlyAWebLinkWhenClicked) {
  const test::TempDir bin;
  const auto record = bin.path() / "xdg-open.args";
  {
    std::ofstream script(bin.path() / "xdg-open");
    script << "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done >> '" << record.string() << "'\n";
  }
  std::filesystem::permissions(bin.path() / "xdg-open", std::filesystem::perms::owner_all);

  struct Case {
    const char* payload;
    bool opens;
  };
  const Case cases[] = {
      {"https://example.org/qr?from=e2e", true},
      {"file:///etc/passwd", false},
      {"javascript:alert(1)", false},
  };
  Vandrel app;
  popupOn(app);
  app.env().insert("PATH", QString::fromStdString(bin.path().string()) + ":" + app.env().value("PATH"));
  app.env().remove("BROWSER");
  app.env().remove("DEFAULT_BROWSER");
  ASSERT_TRUE(app.start());
  for (const Case& c : cases) {
    std::filesystem::remove(record);
    const QString png = QString::fromStdString((bin.path() / "qr.png").string());
    ASSERT_TRUE(test::run("qrencode", {"-o", png, "-s", "6", "-m", "4", c.payload})) << c.payload;
    test::Helper picture(QStringLiteral(VD_BINARY_DIR "/tools/vd-image-window"), {png, "300", "400"});
    ASSERT_TRUE(picture.ok()) << c.payload;
    settle(300);
    ASSERT_TRUE(xdotool({"key", "shift+ctrl+2"}));
    ASSERT_TRUE(spinFor(test::keyboardHeldElsewhere, 5000)) << c.payload;
    const QImage qr(png);
    ASSERT_TRUE(xdotool({"mousemove", "290", "390", "mousedown", "1", "mousemove", "400", "500", "mousemove",
                         QString::number(310 + qr.width()), QString::number(410 + qr.height()), "mouseup", "1"}));
    ASSERT_TRUE(spinFor(shown, 15000)) << c.payload;
    // The result holds the keyboard.
    ASSERT_TRUE(spinFor(test::keyboardHeldElsewhere, 5000)) << c.payload;
    const QRect card = cardOf(panelWindow().geometry, 162);
    // Its buttons are the last to show: every result has a copy button.
    std::string seen;
    spinFor([&] {
      seen = readCard(QStringLiteral("e2e-popup-qr-%1.png").arg(c.opens ? "web" : "other"), card);
      return seen.find("Copy") != std::string::npos;
    }, 10000);
    EXPECT_EQ(seen.find("Open in browser") != std::string::npos, c.opens) << c.payload << ": " << seen;
    // The first button: open for a web link, copy for anything else.
    const std::size_t from = app.log().size();
    ASSERT_TRUE(xdotool({"mousemove", QString::number(card.x() + 60), QString::number(card.y() + 106), "click", "1"}));
    ASSERT_TRUE(spinFor([&] { return app.log().find("panel: close from mode=popup", from) != std::string::npos; }, 5000))
        << c.payload;
    EXPECT_TRUE(spinFor([] { return !test::keyboardHeldElsewhere(); }, 5000)) << c.payload;
    pointTo(kAway);
    if (c.opens) {
      ASSERT_TRUE(spinFor([&] { return std::filesystem::exists(record); }, 5000)) << c.payload;
      settle(300);
      EXPECT_EQ(Vandrel::readAll(record), std::string(c.payload) + "\n");
    } else {
      EXPECT_TRUE(spinFor([&] { return test::xclipPaste() == QByteArray(c.payload); }, 5000)) << c.payload;
      // Captured like any copy: its own card comes and goes.
      EXPECT_TRUE(spinFor([&] { return app.log().find("popup: gone", from) != std::string::npos; }, 10000))
          << c.payload;
      std::ofstream("/tmp/x/qr-log.txt") << app.log();
      EXPECT_FALSE(std::filesystem::exists(record)) << c.payload;
    }
    ASSERT_TRUE(spinFor(gone, 10000)) << c.payload;
  }

  // Esc closes it and gives the keyboard back.
  test::Helper picture(QStringLiteral(VD_BINARY_DIR "/tools/vd-image-window"),
                       {QString::fromStdString((bin.path() / "qr.png").string()), "300", "400"});
  settle(300);
  ASSERT_TRUE(xdotool({"key", "shift+ctrl+2"}));
  ASSERT_TRUE(spinFor(test::keyboardHeldElsewhere, 5000));
  ASSERT_TRUE(xdotool({"mousemove", "290", "390", "mousedown", "1", "mousemove", "400", "500", "mousemove", "700",
                       "800", "mouseup", "1"}));
  ASSERT_TRUE(spinFor(shown, 15000));
  ASSERT_TRUE(spinFor(test::keyboardHeldElsewhere, 5000));
  ASSERT_TRUE(xdotool({"key", "Escape"}));
  EXPECT_TRUE(spinFor(gone, 5000));
  EXPECT_TRUE(spinFor([] { return !test::keyboardHeldElsewhere(); }, 5000));
}

}  // namespace
}  // namespace vd
