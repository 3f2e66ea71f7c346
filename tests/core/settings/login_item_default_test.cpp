#include "core/settings/LoginItemDefault.h"

#include <gtest/gtest.h>

namespace vd {
namespace {

using LoginItemDefault::Outcome;

TEST(LoginItemDefault, RegistersOnlyTheFirstTimeBeforeOnboarding) {
  struct Case {
    bool onboarded, defaulted;
    Outcome outcome;
    int registered;
  };
  const Case cases[] = {
      {false, false, Outcome::registered, 1},
      {true, false, Outcome::leftAlone, 0},
      {false, true, Outcome::leftAlone, 0},
      {true, true, Outcome::leftAlone, 0},
  };
  for (const Case& c : cases) {
    bool defaulted = c.defaulted;
    int calls = 0;
    EXPECT_EQ(LoginItemDefault::applyOnLaunch(c.onboarded, defaulted, [&] { ++calls; }), c.outcome);
    EXPECT_EQ(calls, c.registered) << c.onboarded << c.defaulted;
    // Decided once, whichever way it went.
    EXPECT_TRUE(defaulted);
  }
}

}  // namespace
}  // namespace vd
