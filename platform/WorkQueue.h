#pragma once

#include <functional>

namespace vd {

// Blocking work taken off the main thread: jobs run one at a time, in the
// order they were given, each followed by its completion on the thread that
// owns the queue (the main thread). The owner's state is touched only in
// completions, never in the work itself.
class WorkQueue {
 public:
  using Task = std::function<void()>;

  virtual ~WorkQueue() = default;

  // Runs `work` off the owning thread, then `done` on it, from its event
  // loop and never inside this call. A queue that goes away waits for the
  // work running at that moment and drops everything not yet run, work and
  // completions alike.
  virtual void run(Task work, Task done) = 0;
};

}  // namespace vd
