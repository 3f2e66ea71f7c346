#pragma once

namespace vd {

// A long-lived service that start-up starts once, in its place in the
// launch order (the status item, the snippet typer, the command-line
// socket, the updater). Each reports its own failures.
class BackgroundService {
 public:
  virtual ~BackgroundService() = default;
  virtual void start() = 0;
};

// A service this build does not have yet.
class AbsentService final : public BackgroundService {
 public:
  void start() override {}
};

}  // namespace vd
