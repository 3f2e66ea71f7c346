// The dismisser's start, stop and fire over fake event sources.
#include <gtest/gtest.h>

#include "app/panel/PanelDismisser.h"
#include "app/shortcuts/HotkeyCenter.h"
#include "core/shortcuts/ShortcutText.h"
#include "platform/fake/FakeEventMonitors.h"
#include "platform/fake/FakeHotkeys.h"
#include "platform/fake/FakeWorkspace.h"

namespace vd {
namespace {

constexpr std::uint32_t kEsc = 0xff1b;

struct Rig {
  FakeEventMonitors monitors;
  FakeWorkspace workspace;
  FakeHotkeys keys;
  HotkeyCenter center{keys};
  bool modal = false;
  int closes = 0;
  std::vector<std::string> lines;

  std::unique_ptr<PanelDismisser> make(PanelRole role, PanelDismisser::EscapeMode escape, bool withHotkeys = true) {
    return std::make_unique<PanelDismisser>(
        PanelDismisser::Deps{monitors, workspace, withHotkeys ? &center : nullptr, [this] { return modal; },
                             [this](const std::string& l) { lines.push_back(l); }},
        role, "popup", escape, [] { return std::vector<ScreenRect>{{100, 0, 560, 104}}; }, [this] { ++closes; });
  }
};

TEST(PanelDismisser, StartsOnceStopsOnceAndDropsLateEvents) {
  Rig rig;
  auto d = rig.make(PanelRole::popup, PanelDismisser::EscapeMode::none);
  d->start();
  d->start();
  rig.monitors.clickElsewhere({5, 500});
  EXPECT_EQ(rig.closes, 1);  // one set of handlers
  EXPECT_EQ(rig.lines, (std::vector<std::string>{"popup: closing (click outside)"}));
  d->stop();
  d->stop();
  EXPECT_FALSE(rig.monitors.anyWatching());
  d->fire(DismissEvent::escape(), "Esc");
  rig.workspace.changeSpace();
  EXPECT_EQ(rig.closes, 1);
}

TEST(PanelDismisser, TheRoleDecidesAboutOtherApplications) {
  for (PanelRole role : {PanelRole::window, PanelRole::roundMenu, PanelRole::popup}) {
    Rig rig;
    auto d = rig.make(role, PanelDismisser::EscapeMode::none);
    d->start();
    rig.workspace.activate(RunningApp{"com.vandrel.app", "Vandrel", 1});
    EXPECT_EQ(rig.closes, 0);
    rig.workspace.activate(RunningApp{"org.example.Mail", "Mail", 2});
    EXPECT_EQ(rig.closes, role == PanelRole::popup ? 0 : 1);
    rig.monitors.clickOurs({150, 50});  // on the surface
    EXPECT_EQ(rig.closes, role == PanelRole::popup ? 0 : 1);
  }
}

TEST(PanelDismisser, WithoutClicksElsewhereTheOtherRoadsStillClose) {
  Rig rig;
  rig.monitors.globalClicks = false;
  auto d = rig.make(PanelRole::window, PanelDismisser::EscapeMode::none);
  d->start();
  EXPECT_EQ(rig.lines, (std::vector<std::string>{"popup: clicks elsewhere unseen, closing by keys and windows only"}));
  rig.monitors.clickElsewhere({5, 500});
  EXPECT_EQ(rig.closes, 0);
  // A click on our own window outside the surface is still seen.
  rig.monitors.clickOurs({5, 500});
  EXPECT_EQ(rig.closes, 1);
  rig.workspace.activate(RunningApp{"org.example.Mail", "Mail", 2});
  EXPECT_EQ(rig.closes, 2);
}

TEST(PanelDismisser, ModalWindowsStopClicksOnly) {
  Rig rig;
  auto d = rig.make(PanelRole::window, PanelDismisser::EscapeMode::none);
  d->start();
  rig.modal = true;
  rig.monitors.clickElsewhere({5, 500});
  EXPECT_EQ(rig.closes, 0);
  rig.workspace.changeSpace();
  EXPECT_EQ(rig.closes, 1);
  EXPECT_EQ(rig.lines.back(), "popup: closing (Space changed)");
}

TEST(PanelDismisser, EscByModeAndModifiers) {
  {
    // Raw keys exist on X11, so observe-else-swallow observes.
    Rig rig;
    auto d = rig.make(PanelRole::popup, PanelDismisser::EscapeMode::observeElseSwallow);
    d->start();
    EXPECT_TRUE(rig.keys.grabs.empty());
    rig.monitors.keyElsewhere({kEsc, Shortcut::Ctrl, ""});
    rig.monitors.keyElsewhere({kEsc, Shortcut::Alt, ""});
    rig.monitors.keyElsewhere({kEsc, Shortcut::Super, ""});
    EXPECT_EQ(rig.closes, 0);
    rig.monitors.keyElsewhere({kEsc, Shortcut::Shift, ""});
    EXPECT_EQ(rig.closes, 1);
    EXPECT_EQ(rig.lines.back(), "popup: closing (Esc (global))");
    // Our own windows' Esc is taken, and other keys are not.
    EXPECT_FALSE(rig.monitors.keyOurs({'a', 0, "a"}));
    EXPECT_FALSE(rig.monitors.keyOurs({kEsc, Shortcut::Ctrl, ""}));
    EXPECT_TRUE(rig.monitors.keyOurs({kEsc, 0, ""}));
    EXPECT_EQ(rig.lines.back(), "popup: closing (Esc)");
  }
  {
    Rig rig;
    rig.monitors.globalKeys = false;
    auto d = rig.make(PanelRole::roundMenu, PanelDismisser::EscapeMode::observeElseSwallow);
    d->start();
    EXPECT_EQ(rig.lines.back(), "popup: Esc by hotkey on");
    ASSERT_EQ(rig.keys.grabs.size(), 1u);
    rig.keys.press({kEsc, 0});
    EXPECT_EQ(rig.closes, 1);
    EXPECT_EQ(rig.lines.back(), "popup: closing (Esc (hotkey))");
    d->stop();
    EXPECT_TRUE(rig.keys.grabs.empty());
  }
  {
    Rig rig;
    rig.keys.taken.insert({kEsc, 0});
    auto d = rig.make(PanelRole::roundMenu, PanelDismisser::EscapeMode::swallow);
    d->start();
    EXPECT_EQ(rig.lines.back(), "popup: Esc by hotkey unavailable, relying on clicks");
    rig.monitors.clickElsewhere({5, 500});
    EXPECT_EQ(rig.closes, 1);
  }
}

}  // namespace
}  // namespace vd
