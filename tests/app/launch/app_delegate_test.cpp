#include "app/launch/AppDelegate.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "Recorders.h"
#include "platform/fake/ManualClock.h"

namespace vd {
namespace {

using test::Journal;

struct Rig {
  Journal j;
  ManualClock clock;
  test::JournalAI ai{j};
  test::JournalPanel panel{j};
  test::JournalWindows windows{j};
  test::JournalService status{j, "statusItem"}, typer{j, "snippetTyper"}, cli{j, "cliServer"},
      updater{j, "updater"};
  bool onboarded = false;
  std::string version = "0.1.0";

  AppDelegate make() {
    auto note = [this](const char* what) { return [this, what] { j.push_back(what); }; };
    return AppDelegate({note("accessory"), note("menu"),
                        [this](const std::string& line) { j.push_back("log " + line); }, version, 812, ai,
                        note("model.create"), panel, note("model.start"), status, note("registerHotkeys"),
                        typer, cli, updater, note("loginItem.default"), [this] { return onboarded; },
                        windows, clock, note("switches"), note("capture.stop"), note("store.close"),
                        note("log.flush")});
  }
};

TEST(AppDelegate, StartsEveryServiceInOrder) {
  Rig rig;
  AppDelegate d = rig.make();
  d.start();
  const Journal want = {"accessory",        "menu",          "log launch 0.1.0 pid 812",
                        "ai.appLaunched",   "model.create",  "panel.setup",
                        "model.start",      "statusItem.start", "registerHotkeys",
                        "snippetTyper.start", "cliServer.start", "updater.start",
                        "loginItem.default", "switches"};
  EXPECT_EQ(rig.j, want);
  // Start-up runs once.
  d.start();
  EXPECT_EQ(rig.j.size(), want.size());
}

TEST(AppDelegate, OnboardingOpensAfterSixTenthsOfASecondWhileUnfinished) {
  for (bool onboarded : {false, true}) {
    Rig rig;
    rig.onboarded = onboarded;
    AppDelegate d = rig.make();
    d.start();
    // The switches come first; the window follows 0.6 s later.
    rig.clock.advance(0.59);
    EXPECT_EQ(rig.j.back(), "switches");
    // Finishing onboarding meanwhile does not cancel the call: the flag was
    // read once, at start-up.
    rig.onboarded = true;
    rig.clock.advance(0.02);
    EXPECT_EQ(rig.j.back(), onboarded ? "switches" : "onboarding welcome") << onboarded;
    rig.clock.advance(10);
    EXPECT_EQ(rig.j.back(), onboarded ? "switches" : "onboarding welcome");
  }
}

TEST(AppDelegate, LaunchLineWithoutVersionShowsQuestionMark) {
  EXPECT_EQ(AppDelegate::launchLine("", 812), "launch ? pid 812");
  EXPECT_EQ(AppDelegate::launchLine("1.4", 7), "launch 1.4 pid 7");
}

TEST(AppDelegate, QuitWithoutServerDoesNotWaitAndLogsQuitBeforeTheFlush) {
  Rig rig;
  AppDelegate d = rig.make();
  const auto t0 = std::chrono::steady_clock::now();
  d.willTerminate();
  EXPECT_LT(std::chrono::steady_clock::now() - t0, std::chrono::milliseconds(500));
  EXPECT_EQ(rig.j, (Journal{"capture.stop", "store.close", "log quit", "log.flush"}));
  d.willTerminate();
  EXPECT_EQ(rig.j.size(), 4u);
}

struct SlowServer : LocalRuntime {
  explicit SlowServer(std::chrono::milliseconds t) : LocalRuntime(LocalRuntimeConfig{}), t(t) {}
  void stopAndWait() override {
    std::this_thread::sleep_for(t);
    stopped = true;
  }
  std::chrono::milliseconds t;
  std::atomic<bool> stopped{false};
};

TEST(AppDelegate, QuitWaitsForARunningServerAtMostThreeSeconds) {
  {
    Rig rig;
    SlowServer quick(std::chrono::milliseconds(50));
    rig.ai.server = &quick;
    AppDelegate d = rig.make();
    d.willTerminate();
    EXPECT_TRUE(quick.stopped);
    EXPECT_EQ(rig.j.back(), "log.flush");
  }
  {
    Rig rig;
    // Outlives the test: the abandoned stop still runs on its own thread.
    static SlowServer stuck(std::chrono::milliseconds(4000));
    rig.ai.server = &stuck;
    AppDelegate d = rig.make();
    const auto t0 = std::chrono::steady_clock::now();
    d.willTerminate();
    const auto waited = std::chrono::steady_clock::now() - t0;
    EXPECT_GE(waited, std::chrono::milliseconds(2900));
    EXPECT_LT(waited, std::chrono::milliseconds(3800));
    EXPECT_FALSE(stuck.stopped);
    EXPECT_EQ(rig.j[2], "log quit");
  }
}

TEST(AppDelegate, ReopenOpensThePanelWithoutCardAndAnswersTrue) {
  Rig rig;
  AppDelegate d = rig.make();
  EXPECT_TRUE(d.shouldHandleReopen());
  EXPECT_TRUE(d.shouldHandleReopen());
  EXPECT_EQ(rig.j, (Journal{"panel.open", "panel.open"}));
}

}  // namespace
}  // namespace vd
