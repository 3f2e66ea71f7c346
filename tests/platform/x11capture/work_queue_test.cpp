// The Qt work queue: jobs in order off the main thread, completions back on
// it, and a queue that goes away mid-job.
#include <gtest/gtest.h>

#include <QThread>

#include <atomic>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/x11/QtWorkQueue.h"
#include "support/X11Clients.h"

namespace vd {
namespace {

TEST(QtWorkQueue, RunsInOrderOffTheMainThreadAndCompletesOnIt) {
  QtWorkQueue queue;
  std::mutex m;
  std::vector<int> worked, done;
  bool workOnMain = false, doneOffMain = false;
  QThread* main = QThread::currentThread();
  for (int i = 0; i < 20; ++i) {
    queue.run(
        [&, i] {
          std::lock_guard g(m);
          worked.push_back(i);
          workOnMain |= QThread::currentThread() == main;
        },
        [&, i] {
          done.push_back(i);
          doneOffMain |= QThread::currentThread() != main;
        });
  }
  EXPECT_TRUE(done.empty());  // never inside run
  ASSERT_TRUE(test::spinFor([&] { return done.size() == 20; }, 10000));
  std::vector<int> order(20);
  for (int i = 0; i < 20; ++i) order[std::size_t(i)] = i;
  std::lock_guard g(m);
  EXPECT_EQ(worked, order);
  EXPECT_EQ(done, order);
  EXPECT_FALSE(workOnMain);
  EXPECT_FALSE(doneOffMain);
}

TEST(QtWorkQueue, GoingAwayWaitsForTheRunningWorkAndDropsTheRest) {
  std::atomic<bool> started{false}, release{false}, finished{false};
  std::atomic<int> laterWorked{0};
  int completions = 0;
  {
    QtWorkQueue queue;
    queue.run(
        [&] {
          started = true;
          while (!release) std::this_thread::yield();
          finished = true;
        },
        [&] { ++completions; });
    for (int i = 0; i < 3; ++i) queue.run([&] { ++laterWorked; }, [&] { ++completions; });
    ASSERT_TRUE(test::spinFor([&] { return started.load(); }, 10000));
    std::thread releaser([&] {
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
      release = true;
    });
    releaser.detach();
  }
  EXPECT_TRUE(finished);
  test::spinFor([] { return false; }, 100);
  EXPECT_EQ(laterWorked, 0);
  EXPECT_EQ(completions, 0);
}

}  // namespace
}  // namespace vd
