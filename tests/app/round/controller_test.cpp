// The round menu's controller over fakes and the manual clock.
#include <gtest/gtest.h>

#include <QCoreApplication>

#include "RoundRig.h"
#include "app/round/RoundRules.h"
#include "core/shortcuts/ShortcutText.h"

namespace vd {
namespace {

using test::RoundRig;

TEST(RoundMenu, OpensAtThePointerOnRecentWithTheNewestEightClips) {
  RoundRig rig;
  rig.clips(10);
  rig.round->begin();
  ASSERT_TRUE(rig.window);
  EXPECT_TRUE(rig.window->visible && rig.window->key);
  EXPECT_EQ(rig.window->at, (ScreenRect{602, 302, 396, 396}));
  EXPECT_EQ(rig.state().tab(), RoundTab::recent);
  EXPECT_EQ(rig.titles(), (std::vector<std::string>{"clip 10", "clip 9", "clip 8", "clip 7", "clip 6", "clip 5",
                                                    "clip 4", "clip 3"}));
  EXPECT_TRUE(rig.round->tracking());
  EXPECT_TRUE(rig.round->keyMonitorInstalled());
  EXPECT_TRUE(rig.round->dismisserActive());
  rig.clock.advance(0.4);
  EXPECT_TRUE(rig.logged("round: opened key=true visible=true appActive=false"));
}

TEST(RoundMenu, AHoldPastesTheHoveredChipAfterTheClose) {
  RoundRig rig;
  rig.clips(8);
  rig.round->begin();
  rig.pointTo(101, 0);
  EXPECT_EQ(rig.state().hovered(), 2);
  rig.clock.advance(0.3);
  rig.round->end();
  EXPECT_FALSE(rig.window->visible);
  EXPECT_FALSE(rig.window->key);
  EXPECT_FALSE(rig.round->tracking());
  EXPECT_FALSE(rig.round->keyMonitorInstalled());
  EXPECT_FALSE(rig.round->dismisserActive());
  EXPECT_TRUE(rig.logged("round: close"));
  EXPECT_EQ(rig.givenBack, 0) << "a paste follows";
  rig.clock.advance(0.04);
  EXPECT_TRUE(rig.pasted.empty()) << "the paste waits 0.05 s";
  rig.clock.advance(1);
  EXPECT_EQ(rig.pasted, (std::vector<std::string>{"clip 6"}));
  EXPECT_EQ(rig.keys.posted, (std::vector<std::string>{"ctrl+v"}));
}

TEST(RoundMenu, HoldAndClickModesAroundTheThreshold) {
  struct Case {
    double held;
    bool stays;
  } cases[] = {{0.0, true}, {0.27, true}, {0.28, false}, {0.5, false}};
  for (const Case& c : cases) {
    RoundRig rig;
    rig.clips(8);
    rig.round->begin();
    rig.screens.at = ScreenPoint{rig.round->centre().x, rig.round->centre().y + 101};
    rig.clock.advance(c.held);
    rig.round->end();
    EXPECT_EQ(rig.window->visible, c.stays) << c.held;
    EXPECT_EQ(rig.state().clickMode(), c.stays) << c.held;
    rig.clock.advance(1);
    EXPECT_EQ(rig.pasted.size(), c.stays ? 0u : 1u) << c.held;
  }
}

TEST(RoundMenu, AHoldCountsFromTheFirstFrameOnScreen) {
  RoundRig rig;
  rig.clips(8);
  rig.round->begin();
  rig.window->orderOut();
  rig.round->close();
  rig.window->draws = false;
  // A release read before anything was drawn (the main thread was busy
  // building the window) is a tap, however late it is read.
  rig.round->begin();
  rig.clock.jump(2);
  rig.round->end();
  EXPECT_TRUE(rig.window->visible);
  EXPECT_TRUE(rig.state().clickMode());
  rig.round->close();
  // Drawn a second after the press: a release 0.2 s after that is a tap,
  // one 0.3 s after it a hold.
  for (double after : {0.2, 0.3}) {
    rig.round->begin();
    rig.clock.jump(1);
    rig.window->drawn();
    rig.clock.jump(after);
    rig.round->end();
    EXPECT_EQ(rig.state().clickMode(), after < 0.28) << after;
    EXPECT_EQ(rig.window->visible, after < 0.28) << after;
    rig.round->close();
  }
}

TEST(RoundMenu, ClickModeStaysThroughLaterReleasesAndASecondPressCloses) {
  RoundRig rig;
  rig.clips(8);
  rig.round->begin();
  rig.round->end();
  ASSERT_TRUE(rig.state().clickMode());
  rig.pointTo(0, -101);
  EXPECT_EQ(rig.state().hovered(), 4) << "still tracked in click mode";
  rig.clock.advance(1);
  rig.round->end();
  EXPECT_TRUE(rig.window->visible);
  rig.round->begin();
  EXPECT_FALSE(rig.window->visible);
  EXPECT_EQ(rig.givenBack, 1);
  rig.round->end();  // the release of that press
  rig.clock.advance(1);
  EXPECT_TRUE(rig.pasted.empty());
  EXPECT_FALSE(rig.window->visible);
}

TEST(RoundMenu, ARepeatedPressNeverReachesTheController) {
  // The hot-key layer drops auto-repeats: a held key is one press and one
  // release. Were a repeat to come through it would close the menu; what
  // the menu itself promises is that begin while open closes it.
  RoundRig rig;
  rig.clips(8);
  rig.round->begin();
  rig.round->begin();
  EXPECT_FALSE(rig.window->visible);
}

TEST(RoundMenu, AReleaseInTheDeadZoneOrBeyondTheRingPastesNothing) {
  for (double r : {0.0, 45.0, 179.0, 400.0}) {
    RoundRig rig;
    rig.clips(8);
    rig.round->begin();
    rig.pointTo(r, 0);
    rig.clock.advance(0.5);
    rig.round->end();
    EXPECT_FALSE(rig.window->visible) << r;
    EXPECT_EQ(rig.givenBack, 1) << r;
    rig.clock.advance(1);
    EXPECT_TRUE(rig.pasted.empty()) << r;
  }
}

TEST(RoundMenu, HoveredIsWrittenOnlyWhenTheSectorChanges) {
  RoundRig rig;
  rig.clips(8);
  rig.round->begin();
  int changes = 0;
  QObject::connect(&rig.state(), &RoundState::hoveredChanged, [&] { ++changes; });
  rig.pointTo(0, 60);
  rig.pointTo(5, 100);
  rig.pointTo(-5, 150);
  EXPECT_EQ(changes, 1);
  rig.pointTo(0, 10);
  EXPECT_EQ(rig.state().hovered(), std::nullopt);
  EXPECT_EQ(changes, 2);
}

TEST(RoundMenu, InAScreenCornerTheCentreMovesAndASectorIsHoveredAtOnce) {
  RoundRig rig;
  rig.clips(8);
  rig.screens.list = {test::screenAt(0, 0, 1920, 1080, false), test::screenAt(1920, 0, 1280, 1024, true)};
  rig.screens.at = ScreenPoint{3199, 1023};
  rig.round->begin();
  EXPECT_EQ(rig.round->centre(), (ScreenPoint{3002, 826}));
  EXPECT_EQ(rig.window->at, (ScreenRect{2804, 628, 396, 396}));
  rig.clock.advance(1.0 / 60);
  // 197 right and 197 below: beyond the ring; a corner nearer is on it.
  EXPECT_EQ(rig.state().hovered(), std::nullopt);
  rig.screens.at = ScreenPoint{3100, 920};
  rig.monitors.pointerMoved();
  rig.clock.advance(1.0 / 60);
  EXPECT_EQ(rig.state().hovered(), 3);
}

TEST(RoundMenu, AStillPointerIsNotAskedEveryFrameAndMotionIsFollowedAtOnce) {
  RoundRig rig;
  rig.clips(8);
  rig.round->begin();
  ASSERT_TRUE(rig.round->followsMotion());
  rig.clock.advance(1.0 / 60);
  int reads = rig.screens.pointerReads;
  rig.clock.advance(2);
  EXPECT_LE(rig.screens.pointerReads - reads, 8) << "two seconds still: the slow look alone";
  EXPECT_EQ(rig.state().hovered(), std::nullopt);

  // A burst of motion is one look, a sixtieth of a second later.
  rig.screens.at = ScreenPoint{rig.round->centre().x + 101, rig.round->centre().y};
  reads = rig.screens.pointerReads;
  for (int i = 0; i < 50; ++i) rig.monitors.pointerMoved();
  rig.clock.advance(1.0 / 120);
  EXPECT_EQ(rig.state().hovered(), std::nullopt);
  rig.clock.advance(1.0 / 120);
  EXPECT_EQ(rig.state().hovered(), 2);
  EXPECT_EQ(rig.screens.pointerReads - reads, 1);

  // Moved where no event tells (another client's warp past our windows):
  // the slow look still finds it.
  rig.screens.at = ScreenPoint{rig.round->centre().x, rig.round->centre().y + 101};
  rig.clock.advance(RoundRules::kTrackUntold);
  EXPECT_EQ(rig.state().hovered(), 4);

  rig.round->close();
  EXPECT_FALSE(rig.round->followsMotion());
  EXPECT_FALSE(rig.monitors.anyWatching());
  reads = rig.screens.pointerReads;
  rig.monitors.pointerMoved();
  rig.clock.advance(1);
  EXPECT_EQ(rig.screens.pointerReads, reads) << "closed: nothing is looked at";
}

TEST(RoundMenu, WithoutMotionEventsThePointerIsPolledEverySixtieth) {
  RoundRig rig;
  rig.clips(8);
  rig.monitors.pointerMotion = false;
  rig.round->begin();
  EXPECT_FALSE(rig.round->followsMotion());
  rig.screens.at = ScreenPoint{rig.round->centre().x - 101, rig.round->centre().y};
  rig.clock.advance(1.0 / 60);
  EXPECT_EQ(rig.state().hovered(), 6);
  const int reads = rig.screens.pointerReads;
  rig.clock.advance(1);
  EXPECT_GE(rig.screens.pointerReads - reads, 59);
}

TEST(RoundMenu, WithoutAScreenNothingOpens) {
  RoundRig rig;
  rig.screens.list = {};
  rig.round->begin();
  EXPECT_TRUE(rig.logged("round: no screen"));
  EXPECT_TRUE(!rig.window || !rig.window->visible);
  rig.round->end();
}

TEST(RoundMenu, KeysCloseSwitchTabsAndChoose) {
  RoundRig rig;
  rig.clips(3);
  rig.history->rows[2].pinned = true;
  rig.history->snippetList = {{1, "sig", "Signature", "Best, Ann"}};
  rig.round->begin();
  EXPECT_FALSE(rig.monitors.keyOurs({'a', 0, "a"}));
  EXPECT_FALSE(rig.monitors.keyOurs({'9', 0, "9"}));
  rig.state().setHovered(5);
  EXPECT_TRUE(rig.monitors.keyOurs({0xff09, 0, "\t"}));
  EXPECT_EQ(rig.state().tab(), RoundTab::pinned);
  EXPECT_EQ(rig.titles(), (std::vector<std::string>{"clip 2"}));
  EXPECT_EQ(rig.state().hovered(), 5) << "left as it is";
  EXPECT_TRUE(rig.monitors.keyOurs({0xfe20, Shortcut::Shift, ""}));
  EXPECT_EQ(rig.state().tab(), RoundTab::snippets);
  EXPECT_EQ(rig.titles(), (std::vector<std::string>{"Signature"}));
  EXPECT_TRUE(rig.monitors.keyOurs({0xff09, 0, "\t"}));
  EXPECT_EQ(rig.state().tab(), RoundTab::recent);
  // Digits choose while the shortcut's modifiers are still down.
  EXPECT_TRUE(rig.monitors.keyOurs({'3', Shortcut::Super | Shortcut::Shift, "3"}));
  EXPECT_FALSE(rig.window->visible);
  rig.clock.advance(1);
  EXPECT_EQ(rig.pasted, (std::vector<std::string>{"clip 1"}));

  rig.round->begin();
  EXPECT_EQ(rig.state().tab(), RoundTab::recent) << "every opening starts on Recent";
  EXPECT_TRUE(rig.monitors.keyOurs({0xff1b, 0, ""}));
  EXPECT_FALSE(rig.window->visible);
  EXPECT_FALSE(rig.monitors.keyOurs({0xff1b, 0, ""})) << "no monitor once closed";
}

TEST(RoundMenu, EmptySectorsAndEmptyRingsCloseWithoutAPaste) {
  RoundRig rig;
  rig.clips(3);
  rig.round->begin();
  EXPECT_TRUE(rig.monitors.keyOurs({'5', 0, "5"}));
  EXPECT_FALSE(rig.window->visible);
  rig.round->begin();
  rig.pointTo(-101, 0);
  EXPECT_EQ(rig.state().hovered(), 6);
  rig.clock.advance(0.5);
  rig.round->end();
  EXPECT_FALSE(rig.window->visible);
  rig.clock.advance(1);
  EXPECT_TRUE(rig.pasted.empty());

  RoundRig empty;
  empty.round->begin();
  EXPECT_TRUE(empty.state().items().empty());
  EXPECT_TRUE(empty.monitors.keyOurs({'1', 0, "1"}));
  EXPECT_FALSE(empty.window->visible);
}

TEST(RoundMenu, AFailingOrMissingStoreGivesAnEmptyRing) {
  RoundRig rig;
  rig.clips(3);
  rig.history->failing = {"search"};
  rig.round->begin();
  EXPECT_TRUE(rig.state().items().empty());
  EXPECT_TRUE(rig.window->visible);
  rig.round->close();

  test::ModelRig bare(false);
  RoundRig noStore;
  noStore.round->setModel(bare.model.get());
  noStore.round->begin();
  EXPECT_TRUE(noStore.state().items().empty());
  noStore.round->end();
}

TEST(RoundMenu, ASecretIsMaskedOnItsChipAndPastedLikeAnyOther) {
  RoundRig rig;
  ClipRecord s = rig.text("hunter2-hunter2");
  s.secret = true;
  s.meta = "Password";
  rig.put(s);
  rig.round->begin();
  ASSERT_EQ(rig.state().items().size(), 1u);
  const RoundItem& chip = rig.state().items()[0];
  EXPECT_EQ(chip.title, "Secret");
  EXPECT_EQ(chip.meta, "Hidden");
  EXPECT_EQ(chip.symbol, "lock.fill");
  EXPECT_EQ(chip.tint, "red");
  rig.view.onPick(0);
  rig.clock.advance(1);
  EXPECT_EQ(rig.pasted, (std::vector<std::string>{"hunter2-hunter2"}));
}

TEST(RoundMenu, ASnippetPastesItsRenderedBodyWithoutStoringIt) {
  RoundRig rig;
  rig.clips(2);
  rig.history->snippetList = {{1, "d", "Today", "Date: {date} {clipboard}"}};
  rig.capture.clipboard = "CB";
  rig.round->begin();
  rig.round->key({0xff09, 0, ""});
  rig.round->key({0xff09, 0, ""});
  ASSERT_EQ(rig.state().tab(), RoundTab::snippets);
  const int before = rig.history->count();
  rig.round->choose(0);
  rig.clock.advance(1);
  ASSERT_EQ(rig.pasted.size(), 1u);
  const std::string expected = rig.model->render("Date: {date} {clipboard}").text;
  EXPECT_EQ(rig.pasted[0], expected);
  EXPECT_NE(expected.find("Date: "), std::string::npos);
  EXPECT_EQ(expected.find("{date}"), std::string::npos);
  EXPECT_EQ(rig.history->count(), before);
}

TEST(RoundMenu, TheViewsCallbacks) {
  RoundRig rig;
  rig.clips(4);
  rig.history->rows[1].pinned = true;
  rig.round->begin();
  rig.view.onTab(RoundTab::pinned);
  EXPECT_EQ(rig.titles(), (std::vector<std::string>{"clip 1"}));
  rig.view.onClose();
  EXPECT_FALSE(rig.window->visible);
  rig.round->begin();
  rig.view.onPick(3);
  rig.clock.advance(1);
  EXPECT_EQ(rig.pasted, (std::vector<std::string>{"clip 1"}));
  // Gone with the controller, they do nothing.
  auto onPick = rig.view.onPick;
  rig.round.reset();
  onPick(0);
  rig.clock.advance(1);
  EXPECT_EQ(rig.pasted.size(), 1u);
}

TEST(RoundMenu, DismissalClosesOnClicksOutsideTheDiscSquareAndTheLostKeyboard) {
  RoundRig rig;
  rig.clips(8);
  rig.round->begin();  // the window at 602, 302; the square at 658, 358
  rig.monitors.clickOurs({700, 400});
  EXPECT_TRUE(rig.window->visible);
  rig.monitors.clickElsewhere({640, 320});
  EXPECT_FALSE(rig.window->visible);
  EXPECT_TRUE(rig.logged("round: closing (click outside)"));

  rig.round->begin();
  rig.window->loseKey();
  EXPECT_FALSE(rig.window->visible);
  EXPECT_TRUE(rig.logged("round: closing (lost the key)"));

  rig.round->begin();
  rig.workspace.activate(RunningApp{"org.example.Other", "Other", 7});
  EXPECT_FALSE(rig.window->visible);
}

TEST(RoundMenu, TheKeyboardHeldElsewhereKeepsTheMenuShut) {
  RoundRig rig;
  rig.clips(8);
  rig.round->begin();
  rig.window->orderOut();
  rig.window->grabbable = false;
  rig.round->close();
  rig.round->begin();
  EXPECT_FALSE(rig.window->visible);
  EXPECT_FALSE(rig.round->tracking());
  EXPECT_FALSE(rig.round->dismisserActive());
  EXPECT_TRUE(rig.logged("round: the keyboard is held elsewhere; not opened"));
  rig.round->end();
  rig.clock.advance(1);
  EXPECT_TRUE(rig.pasted.empty());
}

TEST(RoundMenu, FadesInOverACompositorAndIsSolidWithoutOne) {
  RoundRig rig;
  rig.clips(1);
  rig.display.compositor = true;
  rig.round->begin();
  EXPECT_TRUE(rig.window->compositing);
  EXPECT_EQ(rig.window->alpha, 0);
  rig.clock.advance(0.04);
  EXPECT_GT(rig.window->alpha, 0.3);
  EXPECT_LT(rig.window->alpha, 0.7);
  rig.clock.advance(0.05);
  EXPECT_EQ(rig.window->alpha, 1);
  rig.round->close();

  rig.display.compositor = false;
  rig.round->begin();
  EXPECT_FALSE(rig.window->compositing);
  EXPECT_EQ(rig.window->alpha, 1);
  rig.round->close();

  rig.display.compositor = true;
  rig.display.transparency = true;  // Reduce Transparency
  rig.round->begin();
  EXPECT_FALSE(rig.window->compositing);
}

TEST(RoundMenu, AHundredPressesInASecondLeaveItClosedOrOpenNeverHalfway) {
  RoundRig rig;
  rig.clips(8);
  for (int i = 0; i < 100; ++i) {
    rig.round->begin();
    rig.clock.advance(0.005);
    rig.round->end();
    rig.clock.advance(0.005);
  }
  // Fifty openings, each closed by the next press.
  EXPECT_FALSE(rig.window->visible);
  EXPECT_FALSE(rig.window->key);
  EXPECT_FALSE(rig.round->tracking());
  EXPECT_TRUE(rig.pasted.empty());
}

}  // namespace
}  // namespace vd
