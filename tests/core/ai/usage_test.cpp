// The usage record on a clock the test moves, in a time zone it sets.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <ctime>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "core/ai/AIUsage.h"

using namespace vd;
using namespace std::chrono;

namespace {

// Berlin has a day that starts an hour before UTC's in winter, so a date
// counted by UTC's day would be off.
class UsageTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (const char* tz = std::getenv("TZ")) saved_ = tz;
    setenv("TZ", "Europe/Berlin", 1);
    tzset();
  }
  void TearDown() override {
    if (saved_) {
      setenv("TZ", saved_->c_str(), 1);
    } else {
      unsetenv("TZ");
    }
    tzset();
  }

  // 2026-01-15 23:59:59 in Berlin (UTC+1).
  static system_clock::time_point justBeforeMidnight() { return system_clock::time_point(seconds(1768517999)); }

  std::atomic<long long> now_{duration_cast<seconds>(justBeforeMidnight().time_since_epoch()).count()};
  AIUsage usage_{[this] { return system_clock::time_point(seconds(now_.load())); }};

 private:
  std::optional<std::string> saved_;
};

}  // namespace

TEST_F(UsageTest, RecordsOnlyCloudRequests) {
  usage_.record(AIEngineKind::local, "127.0.0.1", 10, "local text");
  usage_.record(AIEngineKind::apple, "this computer", 10, "apple text");
  EXPECT_EQ(usage_.last(), std::nullopt);
  EXPECT_EQ(usage_.requestsToday(), 0);
  EXPECT_EQ(usage_.lastPayload(), std::nullopt);

  usage_.record(AIEngineKind::cloud, "api.example.com", 42, "System:\nS\n\nMessage:\nU");
  usage_.record(AIEngineKind::local, "127.0.0.1", 10, "local text");
  const auto last = usage_.last();
  ASSERT_TRUE(last);
  EXPECT_EQ(*last, (AIUsage::Entry{1768517999.0, AIEngineKind::cloud, "api.example.com", 42}));
  EXPECT_EQ(usage_.lastPayload(), "System:\nS\n\nMessage:\nU");
  EXPECT_EQ(usage_.requestsToday(), 1);
}

TEST_F(UsageTest, ANonePayloadClearsTheLastAndResetClearsAll) {
  usage_.record(AIEngineKind::cloud, "a", 1, "first");
  usage_.record(AIEngineKind::cloud, "b", 2, std::nullopt);
  EXPECT_EQ(usage_.lastPayload(), std::nullopt);
  EXPECT_EQ(usage_.last()->destination, "b");
  EXPECT_EQ(usage_.requestsToday(), 2);
  usage_.reset();
  EXPECT_EQ(usage_.last(), std::nullopt);
  EXPECT_EQ(usage_.lastPayload(), std::nullopt);
  EXPECT_EQ(usage_.requestsToday(), 0);
}

TEST_F(UsageTest, AnEntryJustBeforeMidnightStopsCountingAfterIt) {
  usage_.record(AIEngineKind::cloud, "a", 1, "x");
  EXPECT_EQ(usage_.requestsToday(), 1);
  now_ += 1;  // 00:00:00 local, still 23:00 in UTC
  EXPECT_EQ(usage_.requestsToday(), 0);
  usage_.record(AIEngineKind::cloud, "a", 1, "x");
  EXPECT_EQ(usage_.requestsToday(), 1);
  EXPECT_TRUE(usage_.last());
}

TEST_F(UsageTest, RecordsFromManyThreadsAreAllKept) {
  std::vector<std::thread> threads;
  for (int t = 0; t < 8; ++t) {
    threads.emplace_back([this, t] {
      for (int i = 0; i < 1000; ++i) {
        usage_.record(AIEngineKind::cloud, "host" + std::to_string(t), i, std::to_string(i));
        (void)usage_.last();
      }
    });
  }
  for (auto& t : threads) t.join();
  EXPECT_EQ(usage_.requestsToday(), 8000);
}
