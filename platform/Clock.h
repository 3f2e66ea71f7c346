#pragma once

#include <cstdint>
#include <functional>

#include "core/model/Date.h"

namespace vd {

// Wall-clock time and main-thread timers. Everything that waits for time to
// pass (the clipboard poll, wipes, toasts, housekeeping) asks this instead
// of the system, so tests move time by hand and never sleep.
//
// Tasks run on the thread that owns the clock (the main thread), never
// inside the call that scheduled them.
class Clock {
 public:
  using Task = std::function<void()>;
  // Names a scheduled task for cancel(); 0 is never used.
  using TimerId = std::uint64_t;

  virtual ~Clock() = default;

  virtual Date now() = 0;

  // Runs `task` once, `seconds` from now.
  virtual TimerId after(double seconds, Task task) = 0;
  // Runs `task` every `seconds` until cancelled. A firing may come up to
  // `tolerance` seconds late, which lets the system batch wake-ups.
  virtual TimerId every(double seconds, double tolerance, Task task) = 0;
  // Drops a pending task; unknown or finished ids are ignored. A task may
  // cancel itself or any other.
  virtual void cancel(TimerId id) = 0;
};

}  // namespace vd
