#include <gtest/gtest.h>

#include <X11/keysym.h>

#include "app/snippets/SnippetTyper.h"
#include "FakeSnippetHost.h"
#include "platform/fake/FakeKeyListener.h"
#include "platform/fake/FakeKeySynth.h"
#include "platform/fake/FakeTrust.h"
#include "platform/fake/FakeWorkspace.h"
#include "platform/fake/ManualClock.h"

namespace vd {
namespace {

using K = KeyStroke::Key;

constexpr std::int64_t kOurPid = 4242;

class TyperTest : public ::testing::Test {
 public:
  TyperTest() {
    host.list = {{1, ";sig", "", "Best regards"}, {2, ";c", "", "ab|cd"}};
    workspace.front = RunningApp{"org.gnome.TextEditor", "Text Editor", 100};
  }

  void SetUp() override { typer.start(); }

  // One key as the listener reports it; letters are their own keysyms.
  KeyInput key(std::uint32_t keysym, std::string text, std::uint32_t keycode = 0) {
    KeyInput in;
    in.keysym = keysym;
    in.text = std::move(text);
    in.keycode = keycode ? keycode : keysym & 0xff;
    return in;
  }
  void press(KeyInput in) {
    in.kind = KeyInput::Kind::keyDown;
    listener.deliver(in);
    in.kind = KeyInput::Kind::keyUp;
    listener.deliver(in);
  }
  void type(const std::string& word) {
    for (char c : word) press(key(std::uint32_t(c), std::string(1, c)));
  }
  void space() { press(key(XK_space, " ", 65)); }
  void click() {
    KeyInput in;
    in.kind = KeyInput::Kind::buttonDown;
    in.keycode = 1;
    listener.deliver(in);
  }
  bool ctrlHeld = false, superHeld = false;
  KeyInput modded(KeyInput in) const {
    if (ctrlHeld) in.modifiers |= KeySynth::Ctrl;
    if (superHeld) in.modifiers |= KeySynth::Super;
    return in;
  }

  // Lets the deferred expansion run.
  void settle() { clock.advance(0.001); }

  std::vector<KeyStroke> sigStrokes(std::string then = " ") const {
    std::vector<KeyStroke> s{KeyStroke::press(K::backSpace, 5), KeyStroke::chars("Best regards")};
    if (then == "\t") s.push_back(KeyStroke::press(K::tab));
    else s.push_back(KeyStroke::chars(then));
    return s;
  }

  FakeKeyListener listener;
  FakeKeySynth keys;
  FakeTrust trust;
  FakeWorkspace workspace;
  ManualClock clock;
  test::FakeSnippetHost host;
  SnippetTyper typer{{listener, keys, trust, workspace, clock, host, kOurPid}};
};

TEST_F(TyperTest, TriggerAndSpaceOrTabExpands) {
  EXPECT_EQ(typer.status(), SnippetTyper::Status::running);
  type(";sig");
  space();
  settle();
  ASSERT_EQ(keys.typed.size(), 1u);
  EXPECT_EQ(keys.typed[0], sigStrokes());

  type(";sig");
  press(key(XK_Tab, "\t", 23));
  settle();
  ASSERT_EQ(keys.typed.size(), 2u);
  EXPECT_EQ(keys.typed[1], sigStrokes("\t"));
}

TEST_F(TyperTest, CaretMarkMovesLeftInsteadOfTheTerminator) {
  type(";c");
  space();
  settle();
  ASSERT_EQ(keys.typed.size(), 1u);
  EXPECT_EQ(keys.typed[0], (std::vector<KeyStroke>{KeyStroke::press(K::backSpace, 3),
                                                   KeyStroke::chars("abcd"), KeyStroke::press(K::left, 2)}));
}

TEST_F(TyperTest, NothingExpands) {
  struct Case {
    const char* name;
    std::function<void(TyperTest&)> between;  // after the trigger, before the space
    std::function<void(TyperTest&)> before;   // before the trigger
  };
  const std::vector<Case> cases = {
      {"Return ends the line", [](TyperTest& t) { t.press(t.key(XK_Return, "\r", 36)); }, {}},
      {"a click moves the caret", [](TyperTest& t) { t.click(); }, {}},
      {"another application came to the front",
       [](TyperTest& t) { t.workspace.activate(RunningApp{"org.other", "Other", 7}); }, {}},
      {"Ctrl held", {}, [](TyperTest& t) { t.ctrlHeld = true; }},
      {"Super held", {}, [](TyperTest& t) { t.superHeld = true; }},
      {"in our own window", {}, [](TyperTest& t) { t.workspace.activate(RunningApp{"x", "Vandrel", kOurPid}); }},
      {"in an ignored application", {},
       [](TyperTest& t) {
         t.host.ignored = {"org.keepassxc.KeePassXC"};
         t.workspace.activate(RunningApp{"org.keepassxc.KeePassXC", "KeePassXC", 9});
       }},
      {"into our panel", {}, [](TyperTest& t) { t.host.panelHoldsKeyboard = true; }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ctrlHeld = superHeld = false;
    host.ignored.clear();
    host.panelHoldsKeyboard = false;
    workspace.activate(RunningApp{"org.gnome.TextEditor", "Text Editor", 100});
    if (c.before) c.before(*this);
    for (char ch : std::string(";sig")) press(modded(key(std::uint32_t(ch), std::string(1, ch))));
    if (c.between) c.between(*this);
    press(modded(key(XK_space, " ", 65)));
    settle();
    EXPECT_TRUE(keys.typed.empty());
  }
}

TEST_F(TyperTest, ShiftAndAltDoNotMatter) {
  host.list = {{1, "S", "", "x"}};
  host.setSnippets(host.list);
  KeyInput s = key(XK_S, "S");
  s.modifiers = KeySynth::Shift | KeySynth::Alt;
  press(s);
  space();
  settle();
  EXPECT_EQ(keys.typed.size(), 1u);
}

TEST_F(TyperTest, ClickAfterTheSpaceCancelsTheExpansion) {
  type(";sig");
  space();
  click();  // before the deferred expansion runs
  settle();
  EXPECT_TRUE(keys.typed.empty());
}

// Our own keys come back as synthetic ones; those matching the ledger are
// dropped before they reach the word, other programs' are the user's.
TEST_F(TyperTest, OwnKeysNeverReachTheMatcherOthersDo) {
  type(";sig");
  space();
  settle();
  ASSERT_EQ(keys.typed.size(), 1u);
  const std::uint64_t serial = typer.keySerial();

  KeyInput ours = key('a', "a", 200);  // the fake posts keycodes 200, 201, 202 in order
  ours.synthetic = true;
  for (std::uint32_t kc : {200u, 201u, 202u}) {
    ours.keycode = kc;
    ours.kind = KeyInput::Kind::keyDown;
    EXPECT_FALSE(listener.deliver(ours));
    ours.kind = KeyInput::Kind::keyUp;
    EXPECT_FALSE(listener.deliver(ours));
  }
  EXPECT_EQ(typer.keySerial(), serial);

  // xdotool typing the trigger: synthetic, not ours, expands.
  for (char ch : std::string(";sig")) {
    KeyInput k = key(std::uint32_t(ch), std::string(1, ch));
    k.synthetic = true;
    press(k);
  }
  KeyInput sp = key(XK_space, " ", 65);
  sp.synthetic = true;
  press(sp);
  settle();
  EXPECT_EQ(keys.typed.size(), 2u);
  EXPECT_GT(typer.keySerial(), serial);
}

TEST_F(TyperTest, LedgerEntriesLapse) {
  type(";sig");
  space();
  settle();
  clock.advance(SnippetTyper::kLedgerLapse + 0.1);
  KeyInput late = key('a', "a", 200);
  late.synthetic = true;
  late.kind = KeyInput::Kind::keyDown;
  EXPECT_TRUE(listener.deliver(late));
}

TEST_F(TyperTest, KeyHeldPastTheRepeatDelayResets) {
  type(";si");
  KeyInput g = key('g', "g");
  g.kind = KeyInput::Kind::keyDown;
  listener.deliver(g);
  clock.advance(listener.delay + 0.01);
  g.kind = KeyInput::Kind::keyUp;
  listener.deliver(g);
  space();
  settle();
  EXPECT_TRUE(keys.typed.empty());

  // Released in time: no reset.
  type(";sig");
  space();
  settle();
  EXPECT_EQ(keys.typed.size(), 1u);
}

TEST_F(TyperTest, ModifierKeysFeedNothing) {
  type(";si");
  KeyInput shift = key(XK_Shift_L, "", 50);
  shift.isModifier = true;
  const std::uint64_t serial = typer.keySerial();
  press(shift);
  EXPECT_EQ(typer.keySerial(), serial);
  type("g");
  space();
  settle();
  EXPECT_EQ(keys.typed.size(), 1u);
}

TEST_F(TyperTest, DeadKeyWaitsForItsLetter) {
  host.list = {{1, "caf\u00e9", "", "coffee"}};
  host.setSnippets(host.list);
  type("caf");
  KeyInput dead = key(XK_dead_acute, "", 48);
  dead.composing = true;
  press(dead);
  press(key(XK_eacute, "\u00e9", 26));
  space();
  settle();
  ASSERT_EQ(keys.typed.size(), 1u);
  EXPECT_EQ(keys.typed[0][0], KeyStroke::press(K::backSpace, 5));
}

TEST_F(TyperTest, WithoutAccessibilityNothingIsTypedAndTheToastShowsOnce) {
  trust.trusted = false;
  for (int i = 0; i < 2; ++i) {
    type(";sig");
    space();
    settle();
  }
  EXPECT_TRUE(keys.typed.empty());
  EXPECT_TRUE(typer.needsAccessibility());
  EXPECT_EQ(host.toasts, std::vector<std::string>{"Snippets need Accessibility to type for you"});
}

TEST_F(TyperTest, DeletedSnippetExpandsNothing) {
  type(";sig");
  space();
  host.list.clear();  // gone before the deferred expansion
  settle();
  EXPECT_TRUE(keys.typed.empty());
}

TEST_F(TyperTest, StatusFollowsPreferenceListeningAndGrabs) {
  host.setEnabled(false);
  EXPECT_EQ(typer.status(), SnippetTyper::Status::off);
  EXPECT_FALSE(listener.listening());

  listener.canListen = false;
  host.setEnabled(true);
  EXPECT_EQ(typer.status(), SnippetTyper::Status::needsInputMonitoring);
  listener.canListen = true;
  clock.advance(SnippetTyper::kSyncInterval);
  EXPECT_EQ(typer.status(), SnippetTyper::Status::running);

  // Another client grabs the keyboard: seen at the next sync, and every
  // key meanwhile resets.
  listener.grabbed = true;
  clock.advance(SnippetTyper::kSyncInterval);
  EXPECT_EQ(typer.status(), SnippetTyper::Status::secureInput);
  type(";sig");
  space();
  settle();
  EXPECT_TRUE(keys.typed.empty());

  // Our own panel's grab does not count.
  host.panelHoldsKeyboard = true;
  clock.advance(SnippetTyper::kSyncInterval);
  EXPECT_EQ(typer.status(), SnippetTyper::Status::running);
  host.panelHoldsKeyboard = false;

  listener.grabbed = false;
  clock.advance(SnippetTyper::kSyncInterval);
  EXPECT_EQ(typer.status(), SnippetTyper::Status::running);
  type(";sig");
  space();
  settle();
  EXPECT_EQ(keys.typed.size(), 1u);
}

TEST_F(TyperTest, GrabJustBeforeTypingStopsIt) {
  type(";sig");
  space();
  listener.grabbed = true;  // before any sync saw it
  settle();
  EXPECT_TRUE(keys.typed.empty());
  EXPECT_EQ(typer.status(), SnippetTyper::Status::secureInput);
}

TEST_F(TyperTest, WaitsForHeldModifiersAndRestoresKeysAfterASettle) {
  keys.held = KeySynth::Shift;
  type(";sig");
  space();
  settle();
  EXPECT_TRUE(keys.typed.empty());
  clock.advance(0.1);
  EXPECT_TRUE(keys.typed.empty());
  keys.held = 0;
  clock.advance(SnippetTyper::kModifierLook);
  ASSERT_EQ(keys.typed.size(), 1u);
  EXPECT_EQ(keys.restores, 0);
  clock.advance(1.0);
  EXPECT_EQ(keys.restores, 1);

  // Held for good: typed anyway after 50 looks.
  keys.held = KeySynth::Alt;
  type(";sig");
  space();
  settle();
  clock.advance(SnippetTyper::kModifierLook * (SnippetTyper::kModifierLooks + 1));
  EXPECT_EQ(keys.typed.size(), 2u);
}

// The space that ended the trigger may still be down: a key pressed under
// it would be taken for its repeat.
TEST_F(TyperTest, WaitsForTheEndingKeyToComeUp) {
  type(";sig");
  KeyInput sp = key(XK_space, " ", 65);
  sp.kind = KeyInput::Kind::keyDown;
  listener.deliver(sp);
  settle();
  clock.advance(SnippetTyper::kModifierLook * 3);
  EXPECT_TRUE(keys.typed.empty());
  sp.kind = KeyInput::Kind::keyUp;
  listener.deliver(sp);
  clock.advance(SnippetTyper::kModifierLook);
  EXPECT_EQ(keys.typed.size(), 1u);
}

TEST_F(TyperTest, KeysWhileDisabledAreIgnored) {
  host.setEnabled(false);
  type(";sig");
  space();
  settle();
  EXPECT_TRUE(keys.typed.empty());
}

}  // namespace
}  // namespace vd
