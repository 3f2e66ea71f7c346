// Global shortcuts on the real X server: grabs on Qt's connection, keys
// pressed by xdotool as another client would, a rival client holding a
// combination, and layout changes by setxkbmap.
#include "platform/x11/X11Hotkeys.h"

#include <gtest/gtest.h>
#include <xcb/xcb.h>

#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>

#include <memory>

#include "app/shortcuts/HotkeyCenter.h"
#include "support/X11Clients.h"

namespace vd {
namespace {

using test::run;
using test::spinFor;
using test::xdotool;

// Turns the event loop for a while, so that events that should not come
// have had their chance.
void settle(int ms = 300) {
  spinFor([] { return false; }, ms);
}

struct Counts {
  int presses = 0;
  int releases = 0;
};

struct Rig {
  X11Hotkeys keys;
  HotkeyCenter center{keys};

  std::optional<std::string> bind(const std::string& text, Counts& c) {
    return center.registerShortcut(text, [&c] { ++c.presses; }, [&c] { ++c.releases; });
  }
};

// Another X client, holding key grabs of its own.
struct Rival {
  xcb_connection_t* c = xcb_connect(nullptr, nullptr);
  xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
  ~Rival() { xcb_disconnect(c); }

  bool grab(xcb_keycode_t code, uint16_t mods) {
    auto* e = xcb_request_check(c, xcb_grab_key_checked(c, 1, root, mods, code, XCB_GRAB_MODE_ASYNC,
                                                        XCB_GRAB_MODE_ASYNC));
    const bool ok = e == nullptr;
    std::free(e);
    return ok;
  }
  void ungrab(xcb_keycode_t code, uint16_t mods) {
    xcb_ungrab_key(c, code, root, mods);
    xcb_flush(c);
  }
};

constexpr uint16_t kSuper = XCB_MOD_MASK_4, kNumLock = XCB_MOD_MASK_2;

TEST(X11Hotkeys, AKeyPressGivesOnePressAndOneRelease) {
  Rig rig;
  ASSERT_TRUE(rig.keys.available());
  Counts window, snap;
  ASSERT_EQ(rig.bind("ctrl+V", window), std::nullopt);
  ASSERT_EQ(rig.bind("shift+cmd+2", snap), std::nullopt);

  ASSERT_TRUE(xdotool({"key", "super+v"}));
  ASSERT_TRUE(spinFor([&] { return window.releases == 1; }));
  ASSERT_TRUE(xdotool({"key", "shift+ctrl+2"}));
  ASSERT_TRUE(spinFor([&] { return snap.releases == 1; }));
  settle();
  EXPECT_EQ(window.presses, 1);
  EXPECT_EQ(snap.presses, 1);
  EXPECT_EQ(snap.releases, 1);

  // CapsLock on does not switch the shortcut off.
  ASSERT_TRUE(xdotool({"key", "Caps_Lock"}));
  ASSERT_TRUE(xdotool({"key", "super+v"}));
  EXPECT_TRUE(spinFor([&] { return window.presses == 2; }));
  ASSERT_TRUE(xdotool({"key", "Caps_Lock"}));

  // A plain "v" and other modifiers are not the shortcut.
  ASSERT_TRUE(xdotool({"key", "v", "ctrl+v", "super+shift+v"}));
  settle();
  EXPECT_EQ(window.presses, 2);
}

TEST(X11Hotkeys, AHeldKeyIsOneBeginAndOneEnd) {
  Rig rig;
  Counts wheel;
  ASSERT_EQ(rig.bind("ctrl+shift+V", wheel), std::nullopt);
  ASSERT_TRUE(xdotool({"keydown", "super+shift+v"}));
  // Long enough for the server's auto-repeat to start (660 ms by default).
  settle(1000);
  EXPECT_EQ(wheel.presses, 1);
  EXPECT_EQ(wheel.releases, 0);
  ASSERT_TRUE(xdotool({"keyup", "v"}));
  ASSERT_TRUE(xdotool({"keyup", "super+shift"}));
  ASSERT_TRUE(spinFor([&] { return wheel.releases == 1; }));
  settle();
  EXPECT_EQ(wheel.presses, 1);
  EXPECT_EQ(wheel.releases, 1);
}

TEST(X11Hotkeys, AReleaseAfterTheModifiersCameUpStillEndsTheKey) {
  Rig rig;
  Counts wheel;
  ASSERT_EQ(rig.bind("ctrl+shift+V", wheel), std::nullopt);
  ASSERT_TRUE(xdotool({"keydown", "super+shift+v"}));
  ASSERT_TRUE(spinFor([&] { return wheel.presses == 1; }));
  ASSERT_TRUE(xdotool({"keyup", "super+shift"}));
  ASSERT_TRUE(xdotool({"keyup", "v"}));
  ASSERT_TRUE(spinFor([&] { return wheel.releases == 1; }));
  // And the next press is a press again, not taken for a repeat.
  ASSERT_TRUE(xdotool({"key", "super+shift+v"}));
  EXPECT_TRUE(spinFor([&] { return wheel.presses == 2 && wheel.releases == 2; }));
}

TEST(X11Hotkeys, ACombinationAnotherClientHoldsIsRefusedAndNothingOfItKept) {
  // The rival holds every lock variant, or only the NumLock one.
  for (bool onlyNumLock : {false, true}) {
    Rival rival;
    const std::vector<uint16_t> variants =
        onlyNumLock ? std::vector<uint16_t>{uint16_t(kSuper | kNumLock)}
                    : std::vector<uint16_t>{kSuper, uint16_t(kSuper | XCB_MOD_MASK_LOCK), uint16_t(kSuper | kNumLock),
                                            uint16_t(kSuper | XCB_MOD_MASK_LOCK | kNumLock)};
    for (uint16_t m : variants) ASSERT_TRUE(rival.grab(55, m));

    Rig rig;
    Counts window, queueCopy;
    EXPECT_EQ(rig.bind("ctrl+V", window), "Another app already uses Super+V") << onlyNumLock;
    // The rest still work.
    ASSERT_EQ(rig.bind("ctrl+cmd+C", queueCopy), std::nullopt);
    ASSERT_TRUE(xdotool({"key", "super+ctrl+c"}));
    EXPECT_TRUE(spinFor([&] { return queueCopy.presses == 1; }));

    // The variants we did get were given back: a third client can take them.
    for (uint16_t m : variants) rival.ungrab(55, m);
    Rival third;
    EXPECT_TRUE(third.grab(55, kSuper)) << onlyNumLock;
    EXPECT_TRUE(third.grab(55, kSuper | XCB_MOD_MASK_LOCK)) << onlyNumLock;
  }
}

TEST(X11Hotkeys, UnregisteredKeysAreLetGo) {
  Rig rig;
  Counts window;
  ASSERT_EQ(rig.bind("ctrl+V", window), std::nullopt);
  rig.center.unregisterAll();
  Rival rival;
  EXPECT_TRUE(rival.grab(55, kSuper));
  EXPECT_TRUE(rival.grab(55, kSuper | kNumLock));
}

// A window of ours holding the keyboard, as the panel does: the shortcut
// arrives on that window and must not reach its field.
TEST(X11Hotkeys, WhileOurWindowHoldsTheKeyboardTheShortcutNeverReachesTheView) {
  Rig rig;
  Counts window;
  ASSERT_EQ(rig.bind("ctrl+V", window), std::nullopt);
  QQmlEngine engine;
  QQmlComponent c(&engine);
  c.setData("import QtQuick\nWindow { width: 300; height: 60; visible: true; flags: Qt.Tool | "
            "Qt.FramelessWindowHint | Qt.X11BypassWindowManagerHint\n"
            "  TextInput { objectName: 'field'; anchors.fill: parent; focus: true } }",
            QUrl());
  std::unique_ptr<QQuickWindow> w(qobject_cast<QQuickWindow*>(c.create()));
  ASSERT_TRUE(w);
  ASSERT_TRUE(spinFor([&] { return w->isExposed(); }));
  ASSERT_TRUE(spinFor([&] { return w->setKeyboardGrabEnabled(true); }));
  auto* field = w->findChild<QQuickItem*>("field");
  field->forceActiveFocus();

  ASSERT_TRUE(xdotool({"key", "x"}));
  ASSERT_TRUE(spinFor([&] { return field->property("text").toString() == "x"; }));
  ASSERT_TRUE(xdotool({"key", "super+v"}));
  ASSERT_TRUE(spinFor([&] { return window.releases == 1; }));
  ASSERT_TRUE(xdotool({"key", "y"}));
  ASSERT_TRUE(spinFor([&] { return field->property("text").toString() == "xy"; }));
  EXPECT_EQ(window.presses, 1);
  w->setKeyboardGrabEnabled(false);
}

// The panel closes on the press and gives the keyboard back: the release
// goes to another window, and the next press must still count.
TEST(X11Hotkeys, AReleaseThatGoesElsewhereStillEndsTheKey) {
  Rig rig;
  QQmlEngine engine;
  QQmlComponent c(&engine);
  c.setData("import QtQuick\nWindow { width: 200; height: 40; visible: true; flags: Qt.Tool | "
            "Qt.FramelessWindowHint | Qt.X11BypassWindowManagerHint }",
            QUrl());
  std::unique_ptr<QQuickWindow> w(qobject_cast<QQuickWindow*>(c.create()));
  ASSERT_TRUE(w);
  ASSERT_TRUE(spinFor([&] { return w->isExposed(); }));
  ASSERT_TRUE(spinFor([&] { return w->setKeyboardGrabEnabled(true); }));
  Counts window;
  ASSERT_EQ(rig.center.registerShortcut("ctrl+V",
                                        [&] {
                                          ++window.presses;
                                          w->setKeyboardGrabEnabled(false);
                                          w->hide();
                                        },
                                        [&] { ++window.releases; }),
            std::nullopt);
  ASSERT_TRUE(xdotool({"keydown", "super+v"}));
  ASSERT_TRUE(spinFor([&] { return window.presses == 1 && !w->isVisible(); }));
  settle(100);
  ASSERT_TRUE(xdotool({"keyup", "v"}));
  ASSERT_TRUE(xdotool({"keyup", "super"}));
  ASSERT_TRUE(spinFor([&] { return window.releases == 1; }));
  ASSERT_TRUE(xdotool({"key", "super+v"}));
  EXPECT_TRUE(spinFor([&] { return window.presses == 2 && window.releases == 2; }));
}

// Layouts are set with setxkbmap and put back after each test.
class X11HotkeysLayout : public ::testing::Test {
 protected:
  void TearDown() override { run("setxkbmap", {"us"}); }
};

TEST_F(X11HotkeysLayout, KeysFollowALayoutChange) {
  ASSERT_TRUE(run("setxkbmap", {"us"}));
  Rig rig;
  Counts a;
  ASSERT_EQ(rig.bind("ctrl+A", a), std::nullopt);
  ASSERT_TRUE(xdotool({"key", "super+a"}));
  ASSERT_TRUE(spinFor([&] { return a.releases == 1; }));
  // On the French layout "a" sits where "q" was.
  ASSERT_TRUE(run("setxkbmap", {"fr"}));
  settle(500);
  ASSERT_TRUE(xdotool({"key", "super+a"}));
  EXPECT_TRUE(spinFor([&] { return a.releases == 2; }));
  ASSERT_TRUE(xdotool({"key", "super+q"}));
  settle();
  EXPECT_EQ(a.presses, 2);
}

TEST_F(X11HotkeysLayout, AKeyTheLayoutLacksFailsWithItsSentence) {
  ASSERT_TRUE(run("setxkbmap", {"ru"}));
  settle(300);
  Rig rig;
  Counts v, two;
  EXPECT_EQ(rig.bind("ctrl+V", v), "This keyboard layout has no key for V");
  EXPECT_EQ(rig.bind("shift+cmd+2", two), std::nullopt);
}

}  // namespace
}  // namespace vd
