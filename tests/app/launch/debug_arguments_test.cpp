#include "app/launch/DebugArguments.h"

#include <gtest/gtest.h>

#include "Recorders.h"
#include "platform/fake/ManualClock.h"

namespace vd {
namespace {

using test::Journal;

struct Outcome {
  Journal effects;       // what the switches did at once
  std::optional<double> quitAfter;  // when the quit came, if it did
};

Outcome run(std::vector<std::string> args) {
  Journal j;
  ManualClock clock;
  test::JournalPanel panel(j);
  test::JournalWindows windows(j);
  std::optional<double> quitAt;
  const double t0 = clock.now();
  DebugArguments d{panel, windows, clock, [] { return PermissionStates{true, false, true, true}; },
                   [&](const std::string& line) { j.push_back("log " + line); },
                   [&] { quitAt = clock.now() - t0; }};
  args.insert(args.begin(), "/usr/bin/vandrel");
  d.handle(args);
  Outcome out{j, std::nullopt};
  // Nothing quits inside the call itself.
  EXPECT_FALSE(quitAt);
  clock.advance(1000);
  out.quitAfter = quitAt;
  return out;
}

TEST(DebugArguments, SwitchesAsATable) {
  struct Case {
    std::vector<std::string> args;
    Journal effects;
    std::optional<double> quitAfter;
  };
  const std::string perms = "log permissions AX=true inputMonitoring=false postEvents=true screenRecording=true";
  const Case cases[] = {
      {{}, {}, {}},
      {{"--open-window"}, {"panel.open"}, {}},
      {{"--settings"}, {"settings General"}, {}},
      {{"--settings", "--page=Privacy"}, {"settings Privacy"}, {}},
      {{"--page=Privacy", "--settings"}, {"settings Privacy"}, {}},
      {{"--settings", "--page=privacy"}, {"settings General"}, {}},
      {{"--settings", "--page", "Privacy"}, {"settings General"}, {}},
      {{"--page=Privacy"}, {}, {}},
      {{"--settings", "--page=AI", "--page=Storage"}, {"settings AI"}, {}},
      // The panel first, then the settings window, whatever the order given.
      {{"--settings", "--open-window"}, {"panel.open", "settings General"}, {}},
      {{"--permissions"}, {perms}, {}},
      {{"--quit-after=0.5"}, {}, 0.5},
      {{"--quit-after=0"}, {}, 0.0},
      {{"--quit-after=2e1"}, {}, 20.0},
      {{"--quit-after=1", "--quit-after=3"}, {}, 1.0},
      {{"--quit-after=soon"}, {}, {}},
      {{"--quit-after= 5"}, {}, {}},
      {{"--quit-after=5 "}, {}, {}},
      {{"--quit-after="}, {}, {}},
      {{"--quit-after"}, {}, {}},
      {{"--quit-after", "5"}, {}, {}},
      {{"--quit-after=inf"}, {}, {}},
      {{"--quit-after=nan"}, {}, {}},
      {{"--quit-after=1e999"}, {}, {}},
      {{"--quit-after=0x10"}, {}, {}},
      {{"--bogus", "-x", "--open-window=1"}, {}, {}},
      {{"--open-window", "--settings", "--page=Shortcuts", "--permissions", "--quit-after=0.25"},
       {"panel.open", "settings Shortcuts", perms},
       0.25},
  };
  for (const Case& c : cases) {
    std::string label;
    for (const auto& a : c.args) label += a + " ";
    const Outcome o = run(c.args);
    EXPECT_EQ(o.effects, c.effects) << label;
    ASSERT_EQ(o.quitAfter.has_value(), c.quitAfter.has_value()) << label;
    if (c.quitAfter) EXPECT_NEAR(*o.quitAfter, *c.quitAfter, 1e-9) << label;
  }
}

TEST(DebugArguments, ValueLooksAtEveryArgumentIncludingTheProgram) {
  EXPECT_EQ(DebugArguments::value({"--page=X", "b"}, "--page"), "X");
  EXPECT_EQ(DebugArguments::value({"--pages=X"}, "--page"), std::nullopt);
  EXPECT_EQ(DebugArguments::value({"--page="}, "--page"), "");
  EXPECT_EQ(DebugArguments::value({"--page=a=b"}, "--page"), "a=b");
}

}  // namespace
}  // namespace vd
