#pragma once

#include <map>
#include <utility>

#include "platform/Clock.h"

namespace vd {

// A clock for tests: time stands still until advance() moves it, and the
// timers that fall due on the way run in order of their due time.
class ManualClock final : public Clock {
 public:
  explicit ManualClock(Date start = 1'800'000'000.0) : now_(start) {}

  Date now() override { return now_; }
  TimerId after(double seconds, Task task) override;
  TimerId every(double seconds, double tolerance, Task task) override;
  void cancel(TimerId id) override;

  // Moves time forward by `seconds`, running every task due up to the new
  // time (tasks scheduled on the way included) at its own due time.
  void advance(double seconds);
  // Moves time without running anything: a main thread that was busy.
  void jump(double seconds) { now_ += seconds; }

  std::size_t pending() const { return timers_.size(); }

 private:
  struct Timer {
    Date due = 0;
    double interval = 0;  // 0 for a single shot
    Task task;
  };

  Date now_;
  TimerId nextId_ = 1;
  std::map<TimerId, Timer> timers_;
};

}  // namespace vd
