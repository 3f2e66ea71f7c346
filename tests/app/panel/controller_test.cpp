// The panel controller's transitions over fakes and the manual clock.
#include <gtest/gtest.h>

#include <QCoreApplication>

#include "PanelRig.h"

namespace vd {
namespace {

using test::PanelRig;

TEST(PanelController, OpensUnderTheTopPanelHoldingTheKeyboardAndResetsTheBrowser) {
  PanelRig rig;
  rig.put(rig.text("first"));
  rig.model->start();
  rig.model->setQuery("old");
  rig.model->setShowPasteAs(true);
  rig.model->setScope(Scope::pinned());
  rig.panel->open(std::nullopt);

  EXPECT_EQ(rig.mode(), PanelMode::open);
  EXPECT_TRUE(rig.window->visible && rig.window->key);
  // Centred under the 32 px top panel; growing from the collapsed notch.
  EXPECT_EQ(rig.window->at, (ScreenRect{368, 32, 1184, 632}));
  EXPECT_EQ(rig.panel->state().size(), (ScreenSize{150, 32}));
  EXPECT_EQ(rig.panel->targetSize(), (ScreenSize{1112, 558}));
  rig.settle();
  EXPECT_EQ(rig.panel->state().size(), (ScreenSize{1112, 558}));
  EXPECT_EQ(rig.window->surface, (ScreenSize{1112, 558}));
  EXPECT_EQ(rig.model->query(), "");
  EXPECT_FALSE(rig.model->showPasteAs());
  EXPECT_EQ(rig.model->scope(), Scope::recent());
  EXPECT_EQ(rig.model->pasteTarget(), test::app("org.example.Editor"));
  EXPECT_EQ(rig.panel->state().focusTick(), 1);
  EXPECT_TRUE(rig.panel->keyMonitorInstalled());
  EXPECT_TRUE(rig.panel->dismisserActive());
  EXPECT_TRUE(rig.logged("panel key=true visible=true appActive=false"));
}

TEST(PanelController, OpeningOverOurOwnWindowKeepsTheEarlierTarget) {
  PanelRig rig;
  rig.panel->open(std::nullopt);
  rig.panel->close(false);
  rig.workspace.front = test::app("com.vandrel.app");
  rig.panel->open(std::nullopt);
  EXPECT_EQ(rig.model->pasteTarget(), test::app("org.example.Editor"));
  rig.panel->close(false);
  // No front application at all: no target.
  rig.workspace.front.reset();
  rig.panel->open(std::nullopt);
  EXPECT_EQ(rig.model->pasteTarget(), std::nullopt);
}

TEST(PanelController, OpenWhileOpenOnlyChangesTheCard) {
  PanelRig rig;
  rig.panel->open(std::nullopt);
  rig.model->setQuery("kept");
  rig.panel->open(PermissionCard::screenRecording());
  EXPECT_EQ(rig.model->permissionCard(), PermissionCard::screenRecording());
  EXPECT_EQ(rig.model->query(), "kept");
  rig.panel->open(std::nullopt);
  EXPECT_EQ(rig.model->permissionCard(), PermissionCard::screenRecording());
  EXPECT_EQ(rig.panel->state().focusTick(), 1);
}

TEST(PanelController, AClickOutsideClosesAndTheShortcutRightAfterDoesNothing) {
  PanelRig rig;
  rig.panel->toggle();
  rig.settle();
  // On the surface: stays. Under it, in the window's clear margin: closes.
  rig.monitors.clickOurs({900, 40});
  EXPECT_EQ(rig.mode(), PanelMode::open);
  rig.monitors.clickElsewhere({900, 32 + 558 + 10});
  EXPECT_EQ(rig.mode(), PanelMode::closed);
  EXPECT_TRUE(rig.logged("window: closing (click outside)"));
  rig.clock.advance(0.3);
  rig.panel->toggle();
  EXPECT_EQ(rig.mode(), PanelMode::closed);
  rig.clock.advance(0.1);
  rig.panel->toggle();
  EXPECT_EQ(rig.mode(), PanelMode::open);
  // The shortcut while open closes it.
  rig.panel->toggle();
  EXPECT_EQ(rig.mode(), PanelMode::closed);
}

TEST(PanelController, DesktopChangesAndOtherApplicationsClose) {
  PanelRig rig;
  struct Case {
    const char* what;
    std::function<void(PanelRig&)> event;
    bool closes;
  };
  const Case cases[] = {
      {"space", [](PanelRig& r) { r.workspace.changeSpace(); }, true},
      {"other app", [](PanelRig& r) { r.workspace.activate(test::app("org.example.Mail")); }, true},
      {"our own window", [](PanelRig& r) { r.workspace.activate(test::app("com.vandrel.app")); }, false},
      {"screen saver", [](PanelRig& r) { r.monitors.screenSaverOn(); }, true},
  };
  for (const Case& c : cases) {
    rig.panel->open(std::nullopt);
    c.event(rig);
    EXPECT_EQ(rig.mode() == PanelMode::closed, c.closes) << c.what;
    rig.panel->close(false);
    rig.settle();
  }
  // The screen saver's close is immediate: a locker wants the keyboard.
  rig.panel->open(std::nullopt);
  rig.monitors.screenSaverOn();
  EXPECT_FALSE(rig.window->visible);
  EXPECT_TRUE(rig.logged("panel: closing (screen saver)"));
}

TEST(PanelController, ModalLayersStopClicksNotTheRest) {
  PanelRig rig;
  rig.panel->open(std::nullopt);
  rig.window->modal = true;
  rig.monitors.clickElsewhere({5, 1000});
  EXPECT_EQ(rig.mode(), PanelMode::open);
  rig.window->modal = false;
  rig.modalWindow = true;
  rig.monitors.clickElsewhere({5, 1000});
  EXPECT_EQ(rig.mode(), PanelMode::open);
  rig.workspace.changeSpace();
  EXPECT_EQ(rig.mode(), PanelMode::closed);
}

TEST(PanelController, AnAnimatedCloseShrinksThenOrdersOutUnlessReopened) {
  PanelRig rig;
  rig.panel->open(std::nullopt);
  rig.settle();
  rig.model->setPanelMenu(PanelMenu::scope);
  rig.model->setDiffPair(std::make_pair(rig.text("a"), rig.text("b")));
  rig.panel->close(true);
  EXPECT_EQ(rig.mode(), PanelMode::closed);
  EXPECT_TRUE(rig.window->visible);
  EXPECT_EQ(rig.panel->targetSize(), (ScreenSize{150, 32}));
  EXPECT_FALSE(rig.model->panelMenu());
  // The diff sheet has no button: it must not come back with the next
  // opening.
  EXPECT_FALSE(rig.model->diffPair());
  EXPECT_FALSE(rig.panel->keyMonitorInstalled());
  EXPECT_FALSE(rig.panel->dismisserActive());
  rig.clock.advance(0.23);
  EXPECT_FALSE(rig.window->visible);

  rig.panel->open(std::nullopt);
  rig.settle();
  rig.panel->close(true);
  rig.clock.advance(0.1);
  rig.panel->open(std::nullopt);
  rig.settle();
  EXPECT_TRUE(rig.window->visible);
  EXPECT_EQ(rig.mode(), PanelMode::open);
}

TEST(PanelController, ReduceMotionOpensQuicklyAndClosesAtOnce) {
  PanelRig rig;
  rig.display.motion = true;
  rig.panel->open(std::nullopt);
  rig.clock.advance(0.15);
  EXPECT_EQ(rig.panel->state().size(), (ScreenSize{1112, 558}));
  rig.panel->close(true);
  EXPECT_FALSE(rig.window->visible);
  EXPECT_EQ(rig.panel->state().size(), (ScreenSize{150, 32}));
  // Without it the spring takes longer than that.
  rig.display.motion = false;
  rig.panel->open(std::nullopt);
  rig.clock.advance(0.15);
  EXPECT_NE(rig.panel->state().size(), (ScreenSize{1112, 558}));
}

TEST(PanelController, PlacementByPreferenceAndScreen) {
  ScreenInfo notched = test::screen(0, 38);
  notched.topInset = 38;
  notched.auxiliaryTopLeft = ScreenRect{0, 0, 860, 38};
  notched.auxiliaryTopRight = ScreenRect{1060, 0, 860, 38};
  struct Case {
    const char* what;
    std::vector<ScreenInfo> screens;
    std::string dropFrom;
    ScreenPoint pointer;
    ScreenRect frame;
    ScreenSize open;
  };
  const Case cases[] = {
      {"notch", {notched}, "notch", {500, 500}, {368, 0, 1184, 632}, {1112, 596}},
      {"top on a notched screen", {notched}, "top", {500, 500}, {368, 38, 1184, 632}, {1112, 558}},
      {"unknown text", {test::screen()}, "sideways", {500, 500}, {368, 32, 1184, 632}, {1112, 558}},
      {"second screen", {test::screen(0), test::screen(1920, 32, false)}, "top", {2500, 10}, {2288, 32, 1184, 632},
       {1112, 558}},
      {"cursor", {test::screen()}, "cursor", {300, 200}, {260, 176, 1184, 632}, {1112, 558}},
  };
  for (const Case& c : cases) {
    PanelRig rig;
    rig.screens.list = c.screens;
    rig.screens.at = c.pointer;
    rig.dropFrom = c.dropFrom;
    rig.panel->open(std::nullopt);
    rig.settle();
    EXPECT_EQ(rig.window->at, c.frame) << c.what;
    EXPECT_EQ(rig.panel->state().size(), c.open) << c.what;
  }
}

TEST(PanelController, ScreenChangesMoveTheOpenPanelAndAnEmptyDesktopClosesIt) {
  PanelRig rig;
  rig.screens.list = {test::screen(0), test::screen(1920, 32, false)};
  rig.screens.change();
  EXPECT_EQ(rig.window->at.x, 0);  // closed: nothing moves
  rig.panel->open(std::nullopt);
  rig.screens.at = ScreenPoint{2500, 500};
  rig.screens.change();
  EXPECT_EQ(rig.window->at.x, 2288);
  rig.screens.list.clear();
  rig.screens.change();
  EXPECT_EQ(rig.mode(), PanelMode::closed);
  EXPECT_TRUE(rig.logged("panel: no screen left; closing"));
  // No screen at all: the panel stays closed and says why.
  rig.panel->open(std::nullopt);
  EXPECT_EQ(rig.mode(), PanelMode::closed);
  EXPECT_TRUE(rig.logged("panel: no screen to show on"));
}

TEST(PanelController, LosingTheKeyboardClosesUnlessAnotherWindowOfOursHasIt) {
  PanelRig rig;
  rig.panel->open(std::nullopt);
  rig.ownWindowKey = true;
  rig.window->loseKey();
  rig.clock.advance(0.2);
  EXPECT_EQ(rig.mode(), PanelMode::open);
  rig.ownWindowKey = false;
  rig.window->loseKey();
  rig.clock.advance(0.1);
  EXPECT_EQ(rig.mode(), PanelMode::open);
  rig.clock.advance(0.1);
  EXPECT_EQ(rig.mode(), PanelMode::closed);
}

TEST(PanelController, KeysWhileOpen) {
  PanelRig rig;
  rig.put(rig.text("older", 10));
  rig.put(rig.text("newest", 1));
  rig.model->start();
  rig.panel->open(std::nullopt);
  // Letters go on to the field; the arrows move the selection.
  EXPECT_FALSE(rig.monitors.keyOurs({'a', 0, "a"}));
  EXPECT_TRUE(rig.monitors.keyOurs({0xff54, 0, ""}));
  EXPECT_EQ(rig.model->selected()->text, "older");
  // Esc clears the query first, then closes.
  rig.model->setQuery("ol");
  EXPECT_TRUE(rig.monitors.keyOurs({0xff1b, 0, ""}));
  EXPECT_EQ(rig.model->query(), "");
  EXPECT_EQ(rig.mode(), PanelMode::open);
  // Return pastes the selected clip.
  EXPECT_TRUE(rig.monitors.keyOurs({0xff0d, 0, "\r"}));
  EXPECT_EQ(rig.pasteboard.string("public.utf8-plain-text").value_or(""), "older");
  rig.panel->open(std::nullopt);
  EXPECT_TRUE(rig.monitors.keyOurs({0xff1b, 0, ""}));
  EXPECT_EQ(rig.mode(), PanelMode::closed);
  // Closed, the panel takes no keys.
  EXPECT_FALSE(rig.monitors.keyOurs({0xff1b, 0, ""}));
}

TEST(PanelController, EscClosesTheDiffSheetBeforeAnythingElse) {
  PanelRig rig;
  rig.put(rig.text("left", 10));
  rig.put(rig.text("right", 1));
  rig.model->start();
  rig.panel->open(std::nullopt);
  rig.model->setQuery("x");
  rig.model->setPanelMenu(PanelMenu::filter);
  rig.model->setDiffPair(std::pair{rig.text("left"), rig.text("right")});
  EXPECT_TRUE(rig.monitors.keyOurs({0xff1b, 0, ""}));
  EXPECT_FALSE(rig.model->diffPair());
  EXPECT_TRUE(rig.model->panelMenu());
  EXPECT_EQ(rig.model->query(), "x");
  EXPECT_EQ(rig.mode(), PanelMode::open);
}

TEST(PanelController, AQRResultTakesTheKeyboardAndEscClosesIt) {
  PanelRig rig;
  rig.panel->open(std::nullopt);
  rig.panel->showQR("https://example.org/x");
  EXPECT_EQ(rig.mode(), PanelMode::popup);
  EXPECT_TRUE(rig.window->key);
  rig.settle();
  EXPECT_EQ(rig.panel->state().size(), (ScreenSize{560, 162}));
  EXPECT_TRUE(rig.monitors.keyOurs({0xff1b, 0, ""}));
  EXPECT_EQ(rig.mode(), PanelMode::closed);
  EXPECT_FALSE(rig.panel->state().qr());
}

TEST(PanelController, AKeyboardHeldElsewhereLeavesThePanelForThePointer) {
  PanelRig rig;
  rig.window->grabbable = false;
  rig.panel->open(std::nullopt);
  EXPECT_EQ(rig.mode(), PanelMode::open);
  // Clicks still work.
  rig.monitors.clickElsewhere({5, 1000});
  EXPECT_EQ(rig.mode(), PanelMode::closed);
}

TEST(PanelController, AWindowThatCouldNotBeBuiltLeavesEveryOperationANoOp) {
  PanelRig rig;
  std::vector<std::string> lines;
  PanelController broken(PanelController::Deps{
      rig.workspace, rig.screens, rig.monitors, rig.display, rig.clock, [] { return std::string("notch"); },
      [](PanelState&) { return std::unique_ptr<PanelWindow>(); }, nullptr, {}, {},
      [&](const std::string& l) { lines.push_back(l); }});
  broken.setModel(rig.model.get());
  broken.setup();
  EXPECT_EQ(lines, std::vector<std::string>{"panel: the window could not be built"});
  broken.toggle();
  broken.open(PermissionCard::screenRecording());
  broken.showQR("payload");
  broken.close(true);
  broken.close(false);
  rig.screens.list.clear();
  rig.screens.change();
  rig.monitors.screenSaverOn();
  rig.monitors.clickElsewhere({5, 1000});
  rig.clock.advance(1.0);
  EXPECT_EQ(broken.mode(), PanelMode::closed);
  EXPECT_EQ(broken.window(), nullptr);
  EXPECT_TRUE(broken.coveredRects().empty());
  EXPECT_FALSE(broken.keyMonitorInstalled());
  EXPECT_FALSE(broken.dismisserActive());
}

}  // namespace
}  // namespace vd
