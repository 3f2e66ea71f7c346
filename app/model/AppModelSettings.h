#pragma once

#include "app/model/ModelSettings.h"
#include "app/settings/Settings.h"

namespace vd {

// The model's preferences as the application's Settings hold them, read
// afresh on every call so a change in the settings window applies at once.
class AppModelSettings final : public ModelSettings {
 public:
  explicit AppModelSettings(Settings& settings) : settings_(settings) {}

  int codeSeconds() override { return settings_.values().codeSeconds; }
  int secretHours() override { return settings_.values().secretHours; }
  bool wipeSecretsFromClipboard() override { return settings_.values().wipeSecretsFromClipboard; }
  bool notchPopup() override { return settings_.values().notchPopup; }
  bool dontSaveSecrets() override { return settings_.values().dontSaveSecrets; }
  std::map<std::string, int> retentionDays() override { return settings_.values().retentionDays; }
  std::optional<Date> pausedUntil() override { return settings_.values().pausedUntil; }
  void setPausedUntil(std::optional<Date> until) override { settings_.setPausedUntil(until); }
  HotkeyTable hotkeys() override { return settings_.values().hotkeys; }
  std::string snippetPrefix() override { return settings_.values().snippetPrefix; }
  bool aiEnabled() override { return settings_.aiEnabled(); }

 private:
  Settings& settings_;
};

}  // namespace vd
