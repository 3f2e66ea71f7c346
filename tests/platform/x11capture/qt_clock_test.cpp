// The Qt clock's timers on the event loop.
#include <gtest/gtest.h>

#include "platform/x11/QtClock.h"
#include "support/X11Clients.h"

namespace vd {
namespace {

TEST(QtClock, SingleShotsRepeatsAndCancels) {
  QtClock clock;
  int once = 0, repeats = 0, cancelled = 0;
  clock.after(0.01, [&] { ++once; });
  const auto gone = clock.after(0.01, [&] { ++cancelled; });
  clock.cancel(gone);
  Clock::TimerId every = 0;
  every = clock.every(0.01, 0.001, [&] {
    if (++repeats == 3) clock.cancel(every);  // a task may cancel itself
  });
  ASSERT_TRUE(test::spinFor([&] { return once == 1 && repeats == 3; }, 5000));
  test::spinFor([] { return false; }, 100);
  EXPECT_EQ(once, 1);
  EXPECT_EQ(repeats, 3);
  EXPECT_EQ(cancelled, 0);
  EXPECT_GT(clock.now(), 1.7e9);
}

}  // namespace
}  // namespace vd
