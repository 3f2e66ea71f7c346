#pragma once

#include "app/windows/OnboardingStep.h"
#include "app/windows/SettingsPage.h"

namespace vd {

// What the application asks of the settings and onboarding windows. Both
// are ordinary windows, found in the taskbar; closing one never quits.
class WindowsService {
 public:
  virtual ~WindowsService() = default;

  // Shows the settings window on a page and brings it to the front.
  virtual void showSettings(SettingsPage page) = 0;

  // Shows the first-run window at a step; when it closes, onboarding counts
  // as finished.
  virtual void showOnboarding(OnboardingStep step) = 0;
};

// The application before those windows exist.
class NoWindows final : public WindowsService {
 public:
  void showSettings(SettingsPage) override {}
  void showOnboarding(OnboardingStep) override {}
};

}  // namespace vd
