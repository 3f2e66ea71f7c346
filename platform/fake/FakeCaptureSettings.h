#pragma once

#include <set>
#include <string>

#include "platform/CaptureSettings.h"

namespace vd {

// Capture preferences for tests, set by hand.
struct FakeCaptureSettings final : CaptureSettings {
  bool paused = false;
  std::set<std::string> ignored = {"org.keepassxc.KeePassXC"};
  bool noSecrets = false;
  int codeSecs = 60;
  double secretHrs = 24;
  bool clean = true;

  bool isPaused() override { return paused; }
  std::set<std::string> ignoredApps() override { return ignored; }
  bool dontSaveSecrets() override { return noSecrets; }
  int codeSeconds() override { return codeSecs; }
  double secretHours() override { return secretHrs; }
  bool cleanLinks() override { return clean; }
};

}  // namespace vd
