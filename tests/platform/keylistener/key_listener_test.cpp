#include <gtest/gtest.h>
#include <xcb/xcb.h>
#include <xcb/xtest.h>

#include <QProcess>
#include <QProcessEnvironment>
#include <cstdlib>
#include <vector>

#include "platform/KeySynth.h"
#include "platform/x11/X11KeyListener.h"
#include "support/X11Clients.h"

namespace vd {
namespace {

using test::run;
using test::spinFor;

// evdev keycodes of the keys the tests press by position.
constexpr std::uint32_t kKeyA = 38, kKeyY = 29, kKeyE = 26, kCapsLock = 66, kApostrophe = 48;

// Presses a key by its keycode through XTEST, whatever the layout says it is.
void tap(std::uint32_t keycode) {
  xcb_connection_t* c = xcb_connect(nullptr, nullptr);
  xcb_test_fake_input(c, XCB_KEY_PRESS, uint8_t(keycode), XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
  xcb_test_fake_input(c, XCB_KEY_RELEASE, uint8_t(keycode), XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
  std::free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
  xcb_disconnect(c);
}

bool layout(const QStringList& args) { return run("setxkbmap", args).has_value(); }

class KeyListenerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(layout({"-layout", "us"}));
    ASSERT_TRUE(listener.start([this](const KeyInput& in) { seen.push_back(in); }));
  }
  void TearDown() override {
    listener.stop();
    layout({"-layout", "us", "-option", ""});
  }

  std::vector<KeyInput> downs() const {
    std::vector<KeyInput> out;
    for (const auto& k : seen)
      if (k.kind == KeyInput::Kind::keyDown) out.push_back(k);
    return out;
  }
  // Waits until `n` key downs have been seen.
  bool waitDowns(std::size_t n) {
    return spinFor([&] { return downs().size() >= n; }, 5000);
  }
  std::string texts() const {
    std::string out;
    for (const auto& k : downs())
      if (!k.isModifier) out += k.text.empty() ? std::string("|") : k.text;
    return out;
  }

  X11KeyListener listener;
  std::vector<KeyInput> seen;
};

TEST_F(KeyListenerTest, ReportsTextOfOtherProgramsKeysAsSynthetic) {
  ASSERT_TRUE(run("xdotool", {"type", "--delay", "5", "ab;"}));
  ASSERT_TRUE(waitDowns(3));
  EXPECT_EQ(texts(), "ab;");
  for (const auto& k : downs()) EXPECT_TRUE(k.synthetic);
  EXPECT_TRUE(spinFor([&] { return seen.size() >= 6; }));  // the releases too
}

TEST_F(KeyListenerTest, ModifierKeysAreMarkedAndHeldModifiersReported) {
  ASSERT_TRUE(run("xdotool", {"key", "shift+a", "ctrl+b", "Return"}));
  ASSERT_TRUE(spinFor([&] { return texts().size() >= 3; }));
  const auto d = downs();
  ASSERT_GE(d.size(), 5u);
  EXPECT_TRUE(d[0].isModifier);
  EXPECT_EQ(d[1].text, "A");
  EXPECT_EQ(d[1].modifiers, uint32_t(KeySynth::Shift));
  EXPECT_TRUE(d[2].isModifier);
  EXPECT_EQ(d[3].modifiers & KeySynth::Ctrl, uint32_t(KeySynth::Ctrl));
  EXPECT_EQ(d[4].keysym, 0xff0du);  // Return
}

TEST_F(KeyListenerTest, FollowsGroupSwitchAndNewLayouts) {
  ASSERT_TRUE(layout({"-layout", "us,ru", "-option", "grp:caps_toggle"}));
  tap(kKeyA);
  tap(kCapsLock);  // to the second group
  tap(kKeyA);
  ASSERT_TRUE(waitDowns(3));
  EXPECT_EQ(texts(), "a\u0444");  // ф

  seen.clear();
  ASSERT_TRUE(layout({"-layout", "de", "-option", ""}));
  tap(kKeyY);
  ASSERT_TRUE(waitDowns(1));
  EXPECT_EQ(texts(), "z");
}

TEST_F(KeyListenerTest, DeadKeysComposeWithTheNextLetter) {
  ASSERT_TRUE(layout({"-layout", "us", "-variant", "intl"}));
  tap(kApostrophe);
  tap(kKeyE);
  ASSERT_TRUE(waitDowns(2));
  const auto d = downs();
  EXPECT_TRUE(d[0].composing);
  EXPECT_EQ(d[0].text, "");
  EXPECT_EQ(d[1].text, "\u00e9");
}

TEST_F(KeyListenerTest, OwnKeysAreDroppedBeforeTheHandler) {
  listener.setOwnKeyFilter([](std::uint32_t keycode, bool) { return keycode == kKeyA; });
  tap(kKeyA);
  tap(kKeyE);
  ASSERT_TRUE(waitDowns(1));
  EXPECT_EQ(texts(), "e");
  for (const auto& k : seen) EXPECT_NE(k.keycode, kKeyA);
}

TEST_F(KeyListenerTest, ClicksOfTheFirstThreeButtons) {
  ASSERT_TRUE(run("xdotool", {"click", "4", "click", "1", "click", "5"}));
  ASSERT_TRUE(spinFor([&] { return !seen.empty(); }));
  spinFor([] { return false; }, 200);
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].kind, KeyInput::Kind::buttonDown);
  EXPECT_EQ(seen[0].keycode, 1u);
}

// A password prompt takes the whole keyboard: we notice it and still see
// the keys.
TEST_F(KeyListenerTest, NoticesAnotherClientsKeyboardGrab) {
  EXPECT_FALSE(listener.keyboardGrabbedElsewhere());
  QProcess prompt;
  prompt.setProcessChannelMode(QProcess::ForwardedErrorChannel);
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert("NO_AT_BRIDGE", "1");
  prompt.setProcessEnvironment(env);
  prompt.start("/usr/bin/python3", {VD_SOURCE_DIR "/tools/gtk-entry/gtk-entry.py", "--grab"});
  QByteArray out;
  auto saw = [&](const char* what) {
    return spinFor([&] {
      out += prompt.readAllStandardOutput();
      return out.contains(what);
    }, 10000);
  };
  ASSERT_TRUE(saw("GRABBED"));
  EXPECT_TRUE(listener.keyboardGrabbedElsewhere());
  tap(kKeyE);
  EXPECT_TRUE(waitDowns(1));
  prompt.write("release\n");
  ASSERT_TRUE(saw("UNGRABBED"));
  EXPECT_TRUE(spinFor([&] { return !listener.keyboardGrabbedElsewhere(); }));
  prompt.write("quit\n");
  prompt.waitForFinished(3000);
}

}  // namespace
}  // namespace vd
