#pragma once

namespace vd {

// The owner of one local model server child process. Its operations never
// need the main thread.
class LocalRuntime {
 public:
  virtual ~LocalRuntime() = default;

  // Stops the server and returns once it has stopped; at once when none
  // runs. Called off the main thread.
  virtual void stop() = 0;
};

}  // namespace vd
