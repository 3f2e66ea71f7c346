#pragma once

#include <map>
#include <memory>

#include "platform/Clock.h"

class QTimer;

namespace vd {

// The clock over Qt timers on the thread that creates it (the main thread).
// A repeating timer whose tolerance is at least 5 % of its interval is a
// coarse timer, so the system may batch its wake-ups.
class QtClock final : public Clock {
 public:
  QtClock();
  ~QtClock() override;
  QtClock(const QtClock&) = delete;
  QtClock& operator=(const QtClock&) = delete;

  Date now() override;
  TimerId after(double seconds, Task task) override;
  TimerId every(double seconds, double tolerance, Task task) override;
  void cancel(TimerId id) override;

 private:
  TimerId add(double seconds, bool repeat, bool coarse, Task task);

  TimerId nextId_ = 1;
  std::map<TimerId, std::unique_ptr<QTimer>> timers_;
};

}  // namespace vd
