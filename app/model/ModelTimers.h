#pragma once

#include <functional>

#include "core/model/Date.h"

namespace vd {

// The clock and the main-queue timers of the application model. The
// application runs them on Qt timers; tests move time by hand, so nothing
// here ever sleeps.
class ModelTimers {
 public:
  virtual ~ModelTimers() = default;

  virtual Date now() = 0;
  // Runs `task` once on the main thread, `seconds` from now.
  virtual void after(double seconds, std::function<void()> task) = 0;
  // Runs `task` on the main thread every `seconds`, for the life of the process.
  virtual void every(double seconds, std::function<void()> task) = 0;
};

}  // namespace vd
