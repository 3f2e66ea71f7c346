#pragma once

#include <cstddef>
#include <deque>
#include <utility>

#include "platform/WorkQueue.h"

namespace vd {

// A work queue for tests: nothing runs until the test says so, and then on
// the test's own thread, so a test can look at the state in between.
class ManualWorkQueue final : public WorkQueue {
 public:
  void run(Task work, Task done) override { jobs_.emplace_back(std::move(work), std::move(done)); }

  // Runs the oldest job's work only; its completion waits for finishNext().
  bool workNext() {
    if (jobs_.empty() || worked_ == jobs_.size()) return false;
    Task work = std::move(jobs_[worked_].first);
    ++worked_;
    if (work) work();
    return true;
  }
  // Runs the oldest job to its end: work (unless done already), completion.
  bool finishNext() {
    if (jobs_.empty()) return false;
    if (worked_ == 0) workNext();
    Task done = std::move(jobs_.front().second);
    jobs_.pop_front();
    --worked_;
    if (done) done();
    return true;
  }
  // Every job, those that the completions add included.
  void runAll() {
    while (finishNext()) {
    }
  }
  std::size_t pending() const { return jobs_.size(); }

 private:
  std::deque<std::pair<Task, Task>> jobs_;
  std::size_t worked_ = 0;  // jobs at the front whose work has run
};

}  // namespace vd
