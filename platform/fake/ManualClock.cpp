#include "platform/fake/ManualClock.h"

#include <algorithm>

namespace vd {

Clock::TimerId ManualClock::after(double seconds, Task task) {
  const TimerId id = nextId_++;
  timers_[id] = Timer{now_ + std::max(0.0, seconds), 0, std::move(task)};
  return id;
}

Clock::TimerId ManualClock::every(double seconds, double /*tolerance*/, Task task) {
  const TimerId id = nextId_++;
  const double interval = std::max(seconds, 1e-6);
  timers_[id] = Timer{now_ + interval, interval, std::move(task)};
  return id;
}

void ManualClock::cancel(TimerId id) { timers_.erase(id); }

void ManualClock::advance(double seconds) {
  const Date end = now_ + std::max(0.0, seconds);
  for (;;) {
    // The earliest due timer; ties go to the one scheduled first.
    auto next = timers_.end();
    for (auto it = timers_.begin(); it != timers_.end(); ++it)
      if (next == timers_.end() || it->second.due < next->second.due) next = it;
    if (next == timers_.end() || next->second.due > end + 1e-9) break;
    now_ = std::max(now_, next->second.due);
    Task task = next->second.task;
    if (next->second.interval > 0) {
      // Firings missed while time jumped are dropped, as real timers do.
      next->second.due += next->second.interval;
      if (next->second.due <= now_) next->second.due = now_ + next->second.interval;
    } else
      timers_.erase(next);
    task();
  }
  now_ = end;
}

}  // namespace vd
