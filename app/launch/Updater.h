#pragma once

#include <functional>
#include <string>

#include "app/launch/BackgroundService.h"

namespace vd {

// What would check for updates. This build carries no update framework and
// no signing key for one, so there never is a controller.
class UpdateController;

// Updates: started once at launch. Without a key the application runs as
// usual and offers none; the status menu's check says so.
class Updater final : public BackgroundService {
 public:
  static constexpr const char* kNotStarted = "Updater not started: no public key in Info.plist";

  explicit Updater(std::function<void(const std::string&)> log) : log_(std::move(log)) {}

  void start() override {
    if (started_) return;
    started_ = true;
    if (log_) log_(kNotStarted);
  }

  // Absent for the whole run.
  UpdateController* controller() const { return nullptr; }

 private:
  std::function<void(const std::string&)> log_;
  bool started_ = false;
};

}  // namespace vd
