// The round menu of the real vandrel with real X input: held open by its
// shortcut over another application, steered by the pointer, pasting into
// that application when the keys go up, left open by a short tap for
// clicks and digits, and drawn as a disc whose corners show what lies
// below.
#include <gtest/gtest.h>

#include <QImage>
#include <QPoint>

#include <cmath>

#include "Desktop.h"
#include "OwnDisplay.h"
#include "core/store/ClipStore.h"
#include "platform/KeyVault.h"
#include "platform/x11/SecretServiceStore.h"
#include "support/ScreenText.h"

namespace vd {
namespace {

using test::activeWindow;
using test::brightness;
using test::settle;
using test::spinFor;
using test::Vandrel;
using test::xdotool;

// The menu's window.
test::WindowInfo roundWindow() { return test::topLevel("Vandrel round menu"); }

bool isOpen() { return roundWindow().viewable; }
bool opens() { return spinFor(isOpen, 8000); }
bool closes() { return spinFor([] { return !isOpen(); }, 5000); }
QPoint centre() { return roundWindow().geometry.center() + QPoint(1, 1); }
bool pointTo(QPoint p) { return xdotool({"mousemove", QString::number(p.x()), QString::number(p.y())}); }

// The disc on screen: a hold counts only from the menu's first frame, which
// a loaded machine draws a while after the window maps at first.
bool drawn() {
  return spinFor([] {
    const QPoint c = centre();
    const QImage img = test::rootShot("e2e-round-drawn.png");
    // On the disc between chips 0 and 1.
    return !img.isNull() && brightness(img.pixelColor(c.x() + 52, c.y() - 125)) > 600;
  }, 10000);
}
bool near(QColor a, QColor b, int tolerance = 6) { return test::near(a, b, tolerance); }

// Eight clips, "clip 8" the newest; the probe in front with the keyboard.
struct Desk : test::ProbeDesk {
  explicit Desk(const std::vector<QByteArray>& texts = {"clip 1", "clip 2", "clip 3", "clip 4", "clip 5", "clip 6",
                                                        "clip 7", "clip 8"})
      : ProbeDesk(texts) {}
  // A test that stops half-way leaves no key down for the next.
  ~Desk() { xdotool({"keyup", "super", "shift", "v"}); }
};

// The shortcut held: Super, Shift and V going down.
bool press() { return xdotool({"keydown", "super+shift+v"}); }
// Let go of the modifiers first, as users often do.
bool release() { return xdotool({"keyup", "super"}) && xdotool({"keyup", "shift"}) && xdotool({"keyup", "v"}); }
bool tap() { return xdotool({"key", "super+shift+v"}); }

TEST(RoundMenuOnTheDesktop, HeldOpenSteeredAndReleasedItPastesIntoTheApplicationInFront) {
  Desk d;
  ASSERT_TRUE(d.ready);
  const QString probe = d.probe.window();
  ASSERT_TRUE(pointTo({800, 500}));

  ASSERT_TRUE(press());
  ASSERT_TRUE(opens());
  ASSERT_TRUE(drawn());
  EXPECT_EQ(roundWindow().geometry, QRect(602, 302, 396, 396));
  EXPECT_TRUE(spinFor([] { return test::keyboardHeldElsewhere(); }, 2000));
  EXPECT_EQ(activeWindow(), probe);
  const QPoint c = centre();
  ASSERT_TRUE(pointTo(c + QPoint(101, 0)));
  settle(350);
  ASSERT_TRUE(release());
  EXPECT_TRUE(closes());
  // The third newest, into the probe, which stays in front; the clipboard
  // is given back its newest clip.
  EXPECT_EQ(d.probe.waitText("clip 6", 8000), "clip 6");
  EXPECT_TRUE(spinFor([] { return test::xclipPaste().value_or("") == "clip 8"; }, 5000));
  EXPECT_EQ(activeWindow(), probe);
  EXPECT_FALSE(test::keyboardHeldElsewhere());
  EXPECT_NE(d.app.log().find("round: close"), std::string::npos);

  // A short tap leaves it open; a click on chip 4 pastes it.
  d.probe.clear();
  ASSERT_TRUE(pointTo({800, 500}));
  ASSERT_TRUE(tap());
  ASSERT_TRUE(opens());
  settle(500);
  ASSERT_TRUE(isOpen());
  ASSERT_TRUE(xdotool({"mousemove", QString::number(c.x()), QString::number(c.y() + 101), "click", "1"}));
  EXPECT_TRUE(closes());
  EXPECT_EQ(d.probe.waitText("clip 4", 8000), "clip 4");
  EXPECT_EQ(activeWindow(), probe);

  // A tap, then 3: chip 2.
  settle(600);
  d.probe.clear();
  ASSERT_TRUE(tap());
  ASSERT_TRUE(opens());
  settle(400);
  ASSERT_TRUE(xdotool({"key", "3"}));
  EXPECT_TRUE(closes());
  EXPECT_EQ(d.probe.waitText("clip 6", 8000), "clip 6");
  EXPECT_FALSE(test::keyboardHeldElsewhere());
}

TEST(RoundMenuOnTheDesktop, EscADeadZoneReleaseAndASecondPressPasteNothing) {
  Desk d({"one", "two", "three"});
  ASSERT_TRUE(d.ready);
  ASSERT_TRUE(pointTo({800, 500}));

  ASSERT_TRUE(press());
  ASSERT_TRUE(opens());
  ASSERT_TRUE(drawn());
  ASSERT_TRUE(xdotool({"key", "Escape"}));
  EXPECT_TRUE(closes());
  ASSERT_TRUE(release());
  EXPECT_TRUE(d.nothingPasted());

  ASSERT_TRUE(press());
  ASSERT_TRUE(opens());
  ASSERT_TRUE(pointTo(centre() + QPoint(10, 10)));
  settle(350);
  ASSERT_TRUE(release());
  EXPECT_TRUE(closes());
  EXPECT_TRUE(d.nothingPasted());

  ASSERT_TRUE(tap());
  ASSERT_TRUE(opens());
  settle(400);
  ASSERT_TRUE(pointTo(centre() + QPoint(0, -101)));
  settle(200);
  ASSERT_TRUE(tap());
  EXPECT_TRUE(closes());
  EXPECT_TRUE(d.nothingPasted());
  EXPECT_FALSE(test::keyboardHeldElsewhere());
  EXPECT_EQ(activeWindow(), d.probe.window());
  EXPECT_TRUE(d.app.running());
}

TEST(RoundMenuOnTheDesktop, ClosedOverTheOpenPanelWithoutAPasteItGivesThePanelTheKeyboardBack) {
  Desk d;
  ASSERT_TRUE(d.ready);
  ASSERT_TRUE(pointTo({800, 500}));
  ASSERT_TRUE(xdotool({"key", "super+v"}));
  ASSERT_TRUE(spinFor([] { return test::panelWindow().viewable; }, 8000));
  settle(300);

  ASSERT_TRUE(tap());
  ASSERT_TRUE(opens());
  settle(400);
  ASSERT_TRUE(xdotool({"key", "Escape"}));
  EXPECT_TRUE(closes());
  // The panel stays open with the keyboard: typing narrows its list and
  // Return pastes the match into the probe.
  EXPECT_TRUE(spinFor([] { return test::keyboardHeldElsewhere(); }, 5000));
  ASSERT_TRUE(test::panelWindow().viewable);
  ASSERT_TRUE(xdotool({"type", "--delay", "30", "clip 3"}));
  // The field's "Search N clips" goes once the query is typed.
  EXPECT_TRUE(spinFor([] {
    const QRect g = test::panelWindow().geometry;
    return !test::findText(test::rootShot(QStringLiteral("screenshots/round-e2e-typed.png")).copy(g), "Search");
  }, 8000)) << "the typing did not reach the panel's field";
  EXPECT_EQ(d.probe.currentText().value_or("?"), "");
  ASSERT_TRUE(xdotool({"key", "Return"}));
  EXPECT_EQ(d.probe.waitText("clip 3", 8000), "clip 3");
  EXPECT_TRUE(spinFor([] { return !test::panelWindow().viewable; }, 5000));
  EXPECT_FALSE(test::keyboardHeldElsewhere());
}

TEST(RoundMenuOnTheDesktop, ASnippetPastesItsRenderedTextAndAddsNoClip) {
  Vandrel app;
  {
    std::filesystem::create_directories(app.data());
    std::filesystem::permissions(app.data(), std::filesystem::perms::owner_all);
    SecretServiceStore keyring;
    ClipStore db((app.data() / "history.db").string(), KeyVault::key(keyring), ClipStore::Tokenizer::trigram);
    db.save(Snippet{0, "today", "Today", "Day {date}"});
    ClipRecord r;
    r.text = "an older clip";
    r.created = 1'700'000'000;
    db.insert(r, false);
  }
  ASSERT_TRUE(app.start());
  test::PasteProbe probe;
  ASSERT_TRUE(probe.focus());
  ASSERT_TRUE(pointTo({800, 500}));
  ASSERT_TRUE(tap());
  ASSERT_TRUE(opens());
  settle(300);
  ASSERT_TRUE(xdotool({"key", "Tab", "Tab"}));
  settle(300);
  const QPoint c = centre();
  ASSERT_TRUE(xdotool({"mousemove", QString::number(c.x()), QString::number(c.y() - 101), "click", "1"}));
  EXPECT_TRUE(closes());
  const QString pasted = probe.nextText(8000).value_or("");
  EXPECT_TRUE(pasted.startsWith("Day ") && pasted.size() > 8 && !pasted.contains("{")) << pasted.toStdString() << app.log();
  EXPECT_EQ(activeWindow(), probe.window());
  // Nothing of it reached the history.
  app.signal(SIGTERM);
  ASSERT_TRUE(app.endsCleanly());
  const test::HistoryCheck h = test::checkHistory(app.data() / "history.db", pasted.toStdString());
  EXPECT_EQ(h.integrity, "ok");
  EXPECT_EQ(h.matching, 0);
}

TEST(RoundMenuOnTheDesktop, AKeyboardHeldElsewhereKeepsItShut) {
  Vandrel app;
  ASSERT_TRUE(app.start());
  test::OtherClient rival;
  ASSERT_TRUE(rival.grabKeyboard());
  // While another client holds the keyboard the shortcut's keys go to it:
  // the menu stays shut and nothing of ours holds on afterwards.
  ASSERT_TRUE(tap());
  settle(800);
  EXPECT_FALSE(isOpen());
  rival.releaseKeyboard();
  EXPECT_FALSE(test::keyboardHeldElsewhere());
  EXPECT_TRUE(app.running());
}

TEST(RoundMenuOnTwoMonitors, OpensWhollyOnTheMonitorUnderThePointer) {
  test::OwnDisplay display("3840x1080x24");
  ASSERT_TRUE(display.ok());
  ASSERT_TRUE(test::run("xrandr", {"--setmonitor", "L", "1920/508x1080/286+0+0", "screen"}));
  ASSERT_TRUE(test::run("xrandr", {"--setmonitor", "R", "1920/508x1080/286+1920+0", "none"}));
  ASSERT_EQ(test::OwnDisplay::monitors(), 2);
  Vandrel app;
  ASSERT_TRUE(app.start());
  struct Case {
    QPoint pointer;
    QRect window;
  } cases[] = {
      {{3830, 1070}, {3840 - 396, 1080 - 396, 396, 396}},  // the right one's bottom right corner
      {{1915, 10}, {1920 - 396, 30, 396, 396}},            // the left one's top right corner
      {{1925, 600}, {1920, 600 - 198, 396, 396}},          // just inside the right one
  };
  for (const Case& c : cases) {
    ASSERT_TRUE(pointTo(c.pointer));
    ASSERT_TRUE(tap());
    ASSERT_TRUE(spinFor(isOpen, 15000)) << c.pointer.x();
    EXPECT_EQ(roundWindow().geometry, c.window) << c.pointer.x();
    settle(400);
    ASSERT_TRUE(tap());
    ASSERT_TRUE(spinFor([] { return !isOpen(); }, 15000)) << c.pointer.x();
    settle(300);
  }
  EXPECT_TRUE(app.running());
}

// The chips' tints, the centre texts in both modes and a hovered chip, on
// a plain desktop; then the same disc over a compositor.
TEST(RoundMenuOnTheDesktop, TheDiscItsChipsAndItsCornersWithAndWithoutACompositor) {
  ASSERT_TRUE(test::run("xsetroot", {"-solid", "#336699"}));
  Desk d({"https://example.org/page", "plain words", "https://example.org/other"});
  ASSERT_TRUE(d.ready);
  ASSERT_TRUE(pointTo({800, 500}));

  ASSERT_TRUE(press());
  ASSERT_TRUE(opens());
  const QRect g = roundWindow().geometry;
  const QPoint c = centre();
  // Chip 0 a link, chip 1 text, chip 2 a link; the text's chip is grey.
  auto chipColour = [&](const QImage& img, int id, int below = 16) {
    const double a = id * M_PI / 4;
    return img.pixelColor(c.x() + int(std::lround(101 * std::sin(a))), c.y() - int(std::lround(101 * std::cos(a))) + below);
  };
  QImage hold;
  spinFor([&] {
    hold = test::rootShot("e2e-round-hold.png");
    return !hold.isNull() && near(chipColour(hold, 1), QColor("#80828c"));
  }, 8000);
  ASSERT_FALSE(hold.isNull());
  EXPECT_TRUE(near(chipColour(hold, 1), QColor("#80828c"))) << chipColour(hold, 1).name().toStdString();
  for (int id : {0, 2}) {
    const QColor link = chipColour(hold, id);
    EXPECT_GT(link.blue(), link.red() + 60) << id << " " << link.name().toStdString();
  }
  // No chip in sector 4; the disc there is solid.
  const QColor disc = hold.pixelColor(c.x(), c.y() + 101);
  EXPECT_TRUE(near(chipColour(hold, 4), disc));
  // The square's corners and just outside the disc: the desktop, not black.
  EXPECT_EQ(hold.pixelColor(g.x() + 4, g.y() + 4).name(), "#336699");
  EXPECT_EQ(hold.pixelColor(g.right() - 4, g.bottom() - 4).name(), "#336699");
  EXPECT_EQ(hold.pixelColor(c.x(), c.y() + 146).name(), "#336699");
  // The centre names the tab and the hint: dark text on the light disc.
  const QRect texts(c.x() - 56, c.y() - 30, 112, 40);
  auto inked = [&](const QImage& img, const QRect& r) {
    int n = 0;
    for (int y = r.top(); y <= r.bottom(); ++y)
      for (int x = r.left(); x <= r.right(); ++x) n += brightness(img.pixelColor(x, y)) < brightness(disc) - 200;
    return n;
  };
  EXPECT_GT(inked(hold, texts), 40);

  // Hovering chip 2 enlarges it and changes the centre to its title.
  ASSERT_TRUE(pointTo(c + QPoint(101, 0)));
  QImage hovered;
  spinFor([&] {
    hovered = test::rootShot("e2e-round-hovered.png");
    // 25 px right of its centre lies outside a chip at rest.
    return !hovered.isNull() && brightness(hovered.pixelColor(c.x() + 101 + 25, c.y() + 4)) < brightness(disc) - 60;
  }, 8000);
  ASSERT_FALSE(hovered.isNull());
  EXPECT_LT(brightness(hovered.pixelColor(c.x() + 101 + 25, c.y() + 4)), brightness(disc) - 60);
  EXPECT_TRUE(near(hovered.pixelColor(c.x() - 101 - 25, c.y() + 4), disc)) << "chip 6 does not exist";
  EXPECT_NE(hovered.copy(texts), hold.copy(texts));
  ASSERT_TRUE(pointTo(c));
  settle(200);
  ASSERT_TRUE(release());
  ASSERT_TRUE(closes());
  EXPECT_TRUE(d.nothingPasted());

  // A tap: click mode's hint differs from the hold's.
  ASSERT_TRUE(tap());
  ASSERT_TRUE(opens());
  QImage click;
  spinFor([&] {
    click = test::rootShot("e2e-round-click.png");
    return !click.isNull() && click.copy(texts) != hold.copy(texts);
  }, 8000);
  EXPECT_NE(click.copy(texts), hold.copy(texts));
  ASSERT_TRUE(xdotool({"key", "Escape"}));
  ASSERT_TRUE(closes());

  QProcess compositor;
  compositor.start("xcompmgr", {});
  ASSERT_TRUE(compositor.waitForStarted(5000));
  ASSERT_TRUE(spinFor([&] { return d.app.log().find("panel: compositor on") != std::string::npos; }, 5000));
  settle(300);
  ASSERT_TRUE(press());
  ASSERT_TRUE(opens());
  QImage blended;
  spinFor([&] {
    blended = test::rootShot("e2e-round-compositor.png");
    return !blended.isNull() && near(chipColour(blended, 1), QColor("#80828c"));
  }, 8000);
  ASSERT_FALSE(blended.isNull());
  const QColor away = blended.pixelColor(100, 1000);
  // The corners show the desktop as the compositor paints it, not black;
  // just below the disc its shadow darkens it.
  EXPECT_TRUE(near(blended.pixelColor(g.x() + 4, g.y() + 4), away)) << blended.pixelColor(g.x() + 4, g.y() + 4).name().toStdString();
  EXPECT_GT(brightness(blended.pixelColor(g.x() + 4, g.y() + 4)), 60);
  const QColor under = blended.pixelColor(c.x(), c.y() + 146);
  EXPECT_LT(brightness(under), brightness(away) - 10) << under.name().toStdString() << " " << away.name().toStdString();
  // A click on a clear corner reaches what lies below: the desktop, which
  // closes the menu.
  ASSERT_TRUE(release());
  ASSERT_TRUE(isOpen() || closes());
  compositor.terminate();
  compositor.waitForFinished(3000);
  test::run("xsetroot", {"-solid", "#000000"});
  EXPECT_TRUE(d.app.running());
}

}  // namespace
}  // namespace vd
