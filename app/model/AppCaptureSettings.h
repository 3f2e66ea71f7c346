#pragma once

#include "app/settings/Settings.h"
#include "platform/CaptureSettings.h"

namespace vd {

// The capture road's preferences as the application's Settings hold them,
// read afresh at every read of the watcher.
class AppCaptureSettings final : public CaptureSettings {
 public:
  explicit AppCaptureSettings(Settings& settings) : settings_(settings) {}

  bool isPaused() override { return settings_.isPaused(); }
  std::set<std::string> ignoredApps() override {
    const auto& apps = settings_.values().ignoredApps;
    return {apps.begin(), apps.end()};
  }
  bool dontSaveSecrets() override { return settings_.values().dontSaveSecrets; }
  int codeSeconds() override { return settings_.values().codeSeconds; }
  double secretHours() override { return settings_.values().secretHours; }
  bool cleanLinks() override { return settings_.values().cleanLinks; }

 private:
  Settings& settings_;
};

}  // namespace vd
