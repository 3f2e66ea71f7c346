// The post-copy pop-up and the QR result over fakes and the manual clock.
#include <gtest/gtest.h>

#include "PanelRig.h"
#include "core/shortcuts/ShortcutText.h"

namespace vd {
namespace {

using test::PanelRig;
using Exit = PanelState::PopupExit;

struct PopupRig : PanelRig {
  ClipRecord clip(const std::string& s) {
    ClipRecord c = text(s);
    c.id = ++ids;
    return c;
  }
  // Copies a clip and lets its card grow to full size.
  void copy(const std::string& s) { panel->popup(clip(s)); }
  bool showing() const { return mode() == PanelMode::popup && panel->state().exit() == Exit::none; }
  std::string shownText() const {
    const auto& c = panel->state().popupClip();
    return c ? c->text : "";
  }
  int ids = 0;
};

TEST(PanelPopup, ACopyShowsTheCardWithoutTheKeyboardAndItGoesAfterTwoSeconds) {
  PopupRig rig;
  rig.copy("hello");
  EXPECT_TRUE(rig.showing());
  EXPECT_EQ(rig.shownText(), "hello");
  EXPECT_TRUE(rig.window->visible);
  EXPECT_FALSE(rig.window->key);
  EXPECT_FALSE(rig.panel->keyMonitorInstalled());
  EXPECT_EQ(rig.window->at, (ScreenRect{368, 32, 1184, 632}));
  EXPECT_EQ(rig.panel->targetSize(), (ScreenSize{560, 104}));
  EXPECT_TRUE(rig.panel->popupClockRunning());
  EXPECT_TRUE(rig.panel->popupDismisserActive());
  EXPECT_TRUE(rig.logged("popup: shown, hides after 2.0 s"));

  rig.clock.advance(1.0);
  // The window's shape follows the card.
  EXPECT_EQ(rig.window->surface, (ScreenSize{560, 104}));
  rig.clock.advance(0.98);
  EXPECT_TRUE(rig.showing());
  // The clock looks every 0.05 s.
  rig.clock.advance(0.08);
  EXPECT_EQ(rig.panel->state().exit(), Exit::swipe);
  EXPECT_TRUE(rig.logged("popup: time is up, closing"));
  EXPECT_TRUE(rig.logged("popup: leaving"));
  EXPECT_FALSE(rig.panel->popupClockRunning());
  EXPECT_FALSE(rig.panel->popupDismisserActive());
  EXPECT_TRUE(rig.window->visible);
  rig.clock.advance(0.35);
  EXPECT_EQ(rig.mode(), PanelMode::popup);
  rig.clock.advance(0.12);
  EXPECT_EQ(rig.mode(), PanelMode::closed);
  EXPECT_EQ(rig.panel->state().exit(), Exit::none);
  EXPECT_FALSE(rig.window->visible);
  EXPECT_EQ(rig.window->alpha, 1);
  EXPECT_EQ(rig.panel->state().size(), rig.panel->notchSize());
  EXPECT_TRUE(rig.logged("popup: gone"));
  EXPECT_EQ(rig.clock.pending(), 0u);
}

// Each case: moments (seconds after the copy) at which the pointer enters
// or leaves, and the moment by which the card has started leaving.
TEST(PanelPopup, ThePointerOnTheCardKeepsIt) {
  struct Case {
    const char* name;
    std::vector<std::pair<double, bool>> hovers;
    double stillAt, goneBy;
  };
  const Case cases[] = {
      {"resting", {{0.5, true}}, 7.9, 8.06},
      {"left at 3 s", {{0.5, true}, {3.0, false}}, 4.15, 4.26},
      {"left early: 1.2 s from then", {{0.2, true}, {0.3, false}}, 1.45, 1.56},
      {"back and gone again", {{0.5, true}, {1.0, false}, {1.5, true}, {5.0, false}}, 6.15, 6.26},
      {"left after the cap", {{0.5, true}, {9.0, false}}, 7.9, 8.06},
  };
  for (const Case& c : cases) {
    PopupRig rig;
    rig.copy("x");
    double now = 0;
    auto to = [&](double t) {
      rig.clock.advance(t - now);
      now = t;
    };
    for (const auto& [at, inside] : c.hovers) {
      if (at > c.stillAt) break;
      to(at);
      rig.panel->popupHover(inside);
    }
    to(c.stillAt);
    EXPECT_TRUE(rig.showing()) << c.name;
    to(c.goneBy);
    EXPECT_EQ(rig.panel->state().exit(), Exit::swipe) << c.name;
  }
  PopupRig rig;
  rig.copy("x");
  rig.panel->popupHover(true);
  rig.panel->popupHover(false);
  EXPECT_TRUE(rig.logged("popup: pointer on"));
  EXPECT_TRUE(rig.logged("popup: pointer left"));
}

TEST(PanelPopup, ASecondCopyRestartsTheCountInPlace) {
  PopupRig rig;
  rig.copy("first");
  rig.clock.advance(1.0);
  rig.screens.at = ScreenPoint{1500, 700};  // the pointer moved on
  rig.copy("second");
  EXPECT_EQ(rig.shownText(), "second");
  EXPECT_EQ(rig.window->at, (ScreenRect{368, 32, 1184, 632}));
  rig.clock.advance(1.95);
  EXPECT_TRUE(rig.showing());
  rig.clock.advance(0.1);
  EXPECT_EQ(rig.panel->state().exit(), Exit::swipe);
}

TEST(PanelPopup, ACopyDuringTheExitBringsTheCardBackAndTheOldEndDoesNothing) {
  PopupRig rig;
  rig.copy("first");
  rig.clock.advance(2.06);
  ASSERT_EQ(rig.panel->state().exit(), Exit::swipe);
  rig.clock.advance(0.2);
  rig.copy("second");
  EXPECT_EQ(rig.panel->state().exit(), Exit::none);
  EXPECT_EQ(rig.window->alpha, 1);
  EXPECT_EQ(rig.panel->targetSize(), (ScreenSize{560, 104}));
  // Past the first exit's end.
  rig.clock.advance(0.5);
  EXPECT_TRUE(rig.showing());
  EXPECT_TRUE(rig.window->visible);
  EXPECT_FALSE(rig.logged("popup: gone"));
  EXPECT_EQ(rig.shownText(), "second");
  EXPECT_TRUE(rig.panel->popupClockRunning());
  rig.clock.advance(1.4);
  EXPECT_TRUE(rig.showing());
  rig.clock.advance(0.2);
  EXPECT_EQ(rig.panel->state().exit(), Exit::swipe);
  rig.settle();
  EXPECT_EQ(rig.mode(), PanelMode::closed);
}

TEST(PanelPopup, ReduceMotionFadesOutOverASixthOfASecond) {
  PopupRig rig;
  rig.display.motion = true;
  rig.copy("x");
  rig.clock.advance(2.06);
  ASSERT_EQ(rig.panel->state().exit(), Exit::fade);
  EXPECT_EQ(rig.panel->targetSize(), (ScreenSize{560, 104}));  // no swipe
  rig.clock.advance(0.09);
  EXPECT_NEAR(rig.window->alpha, 0.5, 0.1);
  EXPECT_TRUE(rig.window->visible);
  rig.clock.advance(0.1);
  EXPECT_EQ(rig.mode(), PanelMode::closed);
  EXPECT_FALSE(rig.window->visible);
  EXPECT_EQ(rig.window->alpha, 1);
  EXPECT_TRUE(rig.logged("popup: gone"));

  // A copy during the fade stops it for good.
  rig.copy("y");
  rig.clock.advance(2.1);
  ASSERT_EQ(rig.panel->state().exit(), Exit::fade);
  rig.copy("z");
  rig.clock.advance(0.3);
  EXPECT_TRUE(rig.showing());
  EXPECT_EQ(rig.window->alpha, 1);
}

TEST(PanelPopup, ClicksEscAndTheDesktopCloseTheCardOtherApplicationsDoNot) {
  struct Case {
    const char* what;
    std::function<void(PopupRig&)> event;
    bool closes;
    const char* line;
  };
  const Case cases[] = {
      {"click on the card", [](PopupRig& r) { r.panel->dismissPopup(); }, true, "popup: dismissed by click"},
      {"click outside", [](PopupRig& r) { r.monitors.clickElsewhere({100, 600}); }, true, "popup: closing (click outside)"},
      {"click on the surface", [](PopupRig& r) { r.monitors.clickElsewhere({960, 60}); }, false, ""},
      {"Esc in the front application", [](PopupRig& r) { r.monitors.keyElsewhere({0xff1b, 0, ""}); }, true,
       "popup: closing (Esc (global))"},
      {"Ctrl+Esc", [](PopupRig& r) { r.monitors.keyElsewhere({0xff1b, Shortcut::Ctrl, ""}); }, false, ""},
      {"space", [](PopupRig& r) { r.workspace.changeSpace(); }, true, "popup: closing (Space changed)"},
      {"other app", [](PopupRig& r) { r.workspace.activate(test::app("org.example.Mail")); }, false, ""},
  };
  for (const Case& c : cases) {
    PopupRig rig;
    rig.copy("x");
    rig.clock.advance(0.5);
    c.event(rig);
    EXPECT_EQ(rig.panel->state().exit() == Exit::swipe, c.closes) << c.what;
    if (c.closes) {
      EXPECT_TRUE(rig.logged(c.line)) << c.what;
    }
    EXPECT_FALSE(rig.window->key) << c.what;
  }
}

TEST(PanelPopup, ACopyChangesNothingWhileThePanelIsOpenOrAQRResultShows) {
  PopupRig rig;
  rig.panel->open(std::nullopt);
  rig.settle();
  rig.copy("x");
  EXPECT_EQ(rig.mode(), PanelMode::open);
  EXPECT_FALSE(rig.panel->state().popupClip());
  EXPECT_FALSE(rig.panel->popupClockRunning());
  EXPECT_FALSE(rig.logged("popup: shown, hides after 2.0 s"));
  rig.panel->close(false);

  rig.panel->showQR("https://example.org/");
  rig.settle();
  const ScreenSize qr = rig.panel->state().size();
  rig.copy("y");
  rig.settle();
  EXPECT_EQ(rig.panel->state().size(), qr);
  EXPECT_EQ(rig.panel->state().qr(), "https://example.org/");
  EXPECT_FALSE(rig.panel->state().popupClip());
  EXPECT_FALSE(rig.panel->popupClockRunning());
  EXPECT_FALSE(rig.panel->popupDismisserActive());
  // A click on it is no dismissal, and it never expires.
  rig.panel->dismissPopup();
  rig.clock.advance(20);
  EXPECT_EQ(rig.mode(), PanelMode::popup);
  EXPECT_TRUE(rig.window->key);
  // A click outside closes it, by the window's dismisser.
  rig.monitors.clickElsewhere({100, 600});
  EXPECT_EQ(rig.mode(), PanelMode::closed);
  EXPECT_FALSE(rig.panel->state().qr());
}

TEST(PanelPopup, QRResultOverACardAndTheOpenPanelOverEither) {
  PopupRig rig;
  rig.copy("x");
  rig.clock.advance(0.5);
  rig.panel->showQR("hello");
  EXPECT_FALSE(rig.panel->popupClockRunning());
  EXPECT_FALSE(rig.panel->state().popupClip());
  EXPECT_TRUE(rig.window->key);
  EXPECT_EQ(rig.panel->targetSize(), (ScreenSize{560, 162}));
  rig.panel->close(false);

  // Opening turns a card, also a leaving one, into the open panel.
  rig.copy("y");
  rig.clock.advance(2.1);
  ASSERT_EQ(rig.panel->state().exit(), Exit::swipe);
  rig.panel->open(std::nullopt);
  EXPECT_EQ(rig.panel->state().exit(), Exit::none);
  EXPECT_EQ(rig.mode(), PanelMode::open);
  EXPECT_EQ(rig.shownText(), "y");
  rig.settle();
  EXPECT_EQ(rig.mode(), PanelMode::open);
  EXPECT_TRUE(rig.window->visible);
  EXPECT_FALSE(rig.panel->popupClockRunning());
}

TEST(PanelPopup, AHundredCopiesInASecondLeaveOneCardAndOneClock) {
  PopupRig rig;
  for (int i = 0; i < 100; ++i) {
    rig.copy("copy " + std::to_string(i));
    rig.clock.advance(0.01);
  }
  EXPECT_EQ(rig.shownText(), "copy 99");
  // The pop-up's clock and the growth's frames; nothing left over.
  EXPECT_LE(rig.clock.pending(), 2u);
  EXPECT_TRUE(rig.monitors.anyWatching());
  rig.clock.advance(1.95);
  EXPECT_TRUE(rig.showing());
  rig.settle();
  EXPECT_EQ(rig.mode(), PanelMode::closed);
  EXPECT_EQ(rig.clock.pending(), 0u);
  EXPECT_FALSE(rig.monitors.anyWatching());
}

TEST(PanelPopup, TheQRButtonsOpenOnlyWebAndMailLinksAndCopyTheExactPayload) {
  struct Case {
    std::string payload;
    bool open;
    std::string opened;  // empty: nothing opened, the payload copied
  };
  const Case cases[] = {
      {"https://example.org/a?b=c", true, "https://example.org/a?b=c"},
      {"  http://example.org/\n", true, "http://example.org/"},
      {"mailto:someone@example.org", true, "mailto:someone@example.org"},
      {"HTTPS://example.org/", true, "HTTPS://example.org/"},
      {"https://example.org/a?b=c", false, ""},
      {"ftp://example.org/file", true, ""},
      {"file:///etc/passwd", true, ""},
      {"javascript:alert(1)", true, ""},
      {"https://", true, ""},
      {"https://example.org/a b", true, ""},
      {"https://example.org/\"; rm -rf ~", true, ""},
      {"plain words", true, ""},
      {std::string("line\nbreak\0nul", 14), false, ""},
  };
  for (const Case& c : cases) {
    PopupRig rig;
    // The watcher hears of our own writes this way, and skips them.
    int own = 0;
    rig.pasteboard.setOwnWriteObserver([&own](std::int64_t) { ++own; });
    rig.panel->showQR(c.payload);
    const auto count = rig.pasteboard.changeCount();
    rig.panel->qrAct(c.open);
    EXPECT_EQ(rig.mode(), PanelMode::closed) << c.payload;
    if (!c.opened.empty()) {
      EXPECT_EQ(rig.workspace.opened, std::vector<std::string>{c.opened}) << c.payload;
      EXPECT_EQ(rig.pasteboard.changeCount(), count) << c.payload;
      continue;
    }
    EXPECT_TRUE(rig.workspace.opened.empty()) << c.payload;
    const auto items = rig.pasteboard.items();
    ASSERT_EQ(items.size(), 1u) << c.payload;
    ASSERT_EQ(items[0].size(), 1u) << c.payload;  // no marker beside it
    EXPECT_EQ(items[0][0].first, "public.utf8-plain-text");
    EXPECT_EQ(std::string(items[0][0].second.begin(), items[0][0].second.end()), c.payload);
    EXPECT_EQ(own, 0) << c.payload;
  }
  // With nothing showing the buttons do nothing.
  PopupRig rig;
  rig.panel->qrAct(true);
  EXPECT_TRUE(rig.workspace.opened.empty());
  EXPECT_TRUE(rig.pasteboard.items().empty());
}

}  // namespace
}  // namespace vd
