// The global-shortcut registry and the five actions over recorded grabs.
#include <gtest/gtest.h>

#include "app/shortcuts/HotkeyCenter.h"
#include "app/shortcuts/ShortcutActions.h"
#include "core/shortcuts/ShortcutText.h"
#include "platform/fake/FakeHotkeys.h"

namespace vd {
namespace {

using Key = FakeHotkeys::Key;
constexpr std::uint32_t S = Shortcut::Shift, C = Shortcut::Ctrl, W = Shortcut::Super;

TEST(HotkeyCenter, SpellingsOfOneShortcutGrabTheSameKey) {
  FakeHotkeys keys;
  HotkeyCenter center(keys);
  for (const char* text : {"cmd+shift+v", "Shift+Cmd+V", "shift+cmd+V"}) {
    center.unregisterAll();
    EXPECT_EQ(center.registerShortcut(text, [] {}), std::nullopt) << text;
    ASSERT_EQ(keys.grabs.size(), 1u);
    EXPECT_EQ(keys.grabs.begin()->second, (Key{'v', S | C})) << text;
  }
}

TEST(HotkeyCenter, FailuresGiveTheirSentences) {
  FakeHotkeys keys;
  keys.taken.insert({'v', W});
  keys.refused[{'q', C}] = 11;
  keys.missing.insert('z');
  HotkeyCenter center(keys);
  const std::pair<const char*, const char*> cases[] = {
      {"ctrl+shift", "Not a valid shortcut"},
      {"", "Not a valid shortcut"},
      {"+", "Not a valid shortcut"},
      {"cmd+F1", "Not a valid shortcut"},
      {"ctrl+V", "Another app already uses Super+V"},
      {"cmd+q", "Could not register (error 11)"},
      {"cmd+z", "This keyboard layout has no key for Z"},
  };
  for (const auto& [text, sentence] : cases) EXPECT_EQ(center.registerShortcut(text, [] {}), sentence) << text;
  EXPECT_TRUE(keys.grabs.empty());
  EXPECT_EQ(center.count(), 0u);
}

TEST(HotkeyCenter, UnparsableTextsConsumeNoId) {
  FakeHotkeys keys;
  HotkeyCenter center(keys);
  keys.taken.insert({'v', W});
  center.registerShortcut("nothing", [] {});      // no id
  center.registerShortcut("ctrl+V", [] {});       // id 1, refused
  center.registerShortcut("cmd+x+y", [] {});      // id 2: Ctrl+Y
  ASSERT_EQ(keys.grabs.size(), 1u);
  EXPECT_EQ(keys.grabs.begin()->first, 2u);
  EXPECT_EQ(keys.grabs.begin()->second, (Key{'y', C}));
  EXPECT_EQ(center.registerKey(0xff1b, 0, [] {}), std::optional<Hotkeys::Id>(3));
}

TEST(HotkeyCenter, PressAndReleaseRunTheirActionsAndOldIdsFindNothing) {
  FakeHotkeys keys;
  HotkeyCenter center(keys);
  int pressed = 0, released = 0, raw = 0;
  center.registerShortcut("ctrl+shift+V", [&] { ++pressed; }, [&] { ++released; });
  center.registerShortcut("cmd+space", [&] { ++pressed; });
  const auto esc = center.registerKey(0xff1b, 0, [&] { ++raw; });
  keys.press({'v', W | S});
  keys.release({'v', W | S});
  keys.press({0x20, C});
  keys.release({0x20, C});  // no release action: nothing
  keys.press({0xff1b, 0});
  keys.release({0xff1b, 0});
  EXPECT_EQ(pressed, 2);
  EXPECT_EQ(released, 1);
  EXPECT_EQ(raw, 1);

  center.unregister(*esc);
  center.unregister(9999);  // unknown: nothing
  center.unregisterAll();
  EXPECT_TRUE(keys.grabs.empty());
  for (Hotkeys::Id id = 1; id <= 3; ++id) {
    keys.deliver(id, true);
    keys.deliver(id, false);
  }
  EXPECT_EQ(pressed, 2);
  EXPECT_EQ(released, 1);
  EXPECT_EQ(raw, 1);
}

TEST(HotkeyCenter, ShownFallsBackToTheDefaultThenNothing) {
  EXPECT_EQ(HotkeyCenter::shown("window", {{"window", "shift+cmd+V"}}), "Shift+Ctrl+V");
  EXPECT_EQ(HotkeyCenter::shown("window", {}), "Super+V");
  EXPECT_EQ(HotkeyCenter::shown("snap", {}), "Shift+Ctrl+2");
  EXPECT_EQ(HotkeyCenter::shown("paste", {}), "");
}

// The five actions over recorded grabs, with every call written down.
struct ActionsRig {
  FakeHotkeys keys;
  HotkeyCenter center{keys};
  std::vector<std::string> calls;
  HotkeyTable stored;
  std::map<std::string, std::string> published = {{"stale", "x"}};
  int publishes = 0;
  std::vector<std::string> logged;
  ShortcutActions actions{{
      center,
      {
          {"window", note("panel.toggle"), {}},
          {"wheel", note("wheel.begin"), note("wheel.end")},
          {"queueCopy", note("copyIntoQueue"), {}},
          {"queuePaste", note("pasteNext"), {}},
          {"snap", note("snap.begin"), {}},
      },
      [this] { return stored; },
      [] { return HotkeyDefaults::current(); },
      [this](std::map<std::string, std::string> e) {
        published = std::move(e);
        ++publishes;
      },
      [this](const std::string& line) { logged.push_back(line); },
  }};

  std::function<void()> note(std::string what) {
    return [this, what] { calls.push_back(what); };
  }
  void tap(Key k) {
    keys.press(k);
    keys.release(k);
  }
};

TEST(ShortcutActions, DefaultsBindEveryActionAndOnlyTheWheelHasARelease) {
  ActionsRig rig;
  rig.actions.registerHotkeys();
  EXPECT_EQ(rig.keys.grabs.size(), 5u);
  EXPECT_TRUE(rig.published.empty());
  EXPECT_EQ(rig.publishes, 1);
  EXPECT_TRUE(rig.logged.empty());
  rig.tap({'v', W});
  rig.tap({'v', W | S});
  rig.tap({'c', W | C});
  rig.tap({'v', W | C});
  rig.tap({'2', S | C});
  EXPECT_EQ(rig.calls, (std::vector<std::string>{"panel.toggle", "wheel.begin", "wheel.end", "copyIntoQueue",
                                                 "pasteNext", "snap.begin"}));
}

TEST(ShortcutActions, StoredTextsWinAndAnEmptyOneDoesNotFallBack) {
  ActionsRig rig;
  rig.stored = {{"window", "ctrl+opt+W"}, {"queuePaste", ""}};
  rig.actions.registerHotkeys();
  EXPECT_EQ(rig.published, (std::map<std::string, std::string>{{"queuePaste", "Not a valid shortcut"}}));
  EXPECT_EQ(rig.logged, (std::vector<std::string>{"hotkey errors: queuePaste"}));
  rig.tap({'w', W | Shortcut::Alt});
  rig.tap({'v', W});  // the default is not bound any more
  EXPECT_EQ(rig.calls, (std::vector<std::string>{"panel.toggle"}));
}

TEST(ShortcutActions, FailuresAreCollectedSortedAndClearedByALaterSuccess) {
  ActionsRig rig;
  rig.keys.taken.insert({'v', W});
  rig.keys.taken.insert({'2', S | C});
  rig.actions.registerHotkeys();
  EXPECT_EQ(rig.published, (std::map<std::string, std::string>{
                               {"snap", "Another app already uses Shift+Ctrl+2"},
                               {"window", "Another app already uses Super+V"}}));
  EXPECT_EQ(rig.logged, (std::vector<std::string>{"hotkey errors: snap,window"}));
  // The failures stopped nothing else.
  EXPECT_EQ(rig.keys.grabs.size(), 3u);

  rig.keys.taken.clear();
  rig.actions.registerHotkeys();
  EXPECT_TRUE(rig.published.empty());
  EXPECT_EQ(rig.publishes, 2);
  EXPECT_EQ(rig.logged.size(), 1u);
  // Each run replaces every registration.
  EXPECT_EQ(rig.keys.grabs.size(), 5u);
}

}  // namespace
}  // namespace vd
