#pragma once

#include <cstdint>
#include <functional>
#include <memory>

namespace vd {

// Time for the local model server's runtime: the pauses between health
// probes and the idle stop. Tests hand in one they move by hand.
class RuntimeScheduler {
 public:
  using Task = std::function<void()>;
  using TaskId = std::uint64_t;  // 0 is never used

  virtual ~RuntimeScheduler() = default;

  // Seconds on a clock that never goes back.
  virtual double now() = 0;
  // Blocks the calling thread for that long.
  virtual void pause(double seconds) = 0;
  // Runs `task` once, that long from now, on a thread of the scheduler's.
  virtual TaskId after(double seconds, Task task) = 0;
  // Drops a pending task; unknown or finished ids are ignored.
  virtual void cancel(TaskId id) = 0;

  // Real time, one timer thread for the process.
  static std::shared_ptr<RuntimeScheduler> system();
};

}  // namespace vd
