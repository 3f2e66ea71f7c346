#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "core/model/Date.h"
#include "core/shortcuts/HotkeyDefaults.h"

namespace vd {

class SettingsStore;

// The stored name of each preference. Two differ from their property:
// "wipeSecrets" and "retention".
namespace PreferenceKeys {
inline constexpr const char* ignoredApps = "ignoredApps";
inline constexpr const char* secretHours = "secretHours";
inline constexpr const char* dontSaveSecrets = "dontSaveSecrets";
inline constexpr const char* codeSeconds = "codeSeconds";
inline constexpr const char* wipeSecretsFromClipboard = "wipeSecrets";
inline constexpr const char* cleanLinks = "cleanLinks";
inline constexpr const char* closeAfterPaste = "closeAfterPaste";
inline constexpr const char* notchPopup = "notchPopup";
inline constexpr const char* appearance = "appearance";
inline constexpr const char* retentionDays = "retention";
inline constexpr const char* snippetsEnabled = "snippetsEnabled";
inline constexpr const char* snippetPrefix = "snippetPrefix";
inline constexpr const char* pausedUntil = "pausedUntil";
inline constexpr const char* hotkeys = "hotkeys";
inline constexpr const char* loginItemDefaulted = "loginItemDefaulted";
inline constexpr const char* onboarded = "onboarded";
inline constexpr const char* lastBackup = "lastBackup";
inline constexpr const char* aiEnabled = "aiEnabled";
inline constexpr const char* dropFrom = "dropFrom";
inline constexpr const char* cliEnabled = "cliEnabled";
}  // namespace PreferenceKeys

// The twenty preferences as plain values, with their defaults. read() takes
// each from the store by its reading rule; a missing or mistyped value gives
// the default. Reading never writes.
struct Preferences {
  std::vector<std::string> ignoredApps = defaultIgnoredApps();
  int secretHours = 24;
  bool dontSaveSecrets = true;
  int codeSeconds = 60;
  bool wipeSecretsFromClipboard = true;
  bool cleanLinks = true;
  bool closeAfterPaste = true;
  bool notchPopup = false;
  std::string appearance = "system";
  // Days to keep per group ("Text", "Links", "Images", "Files").
  std::map<std::string, int> retentionDays;
  bool snippetsEnabled = true;
  std::string snippetPrefix = ";";
  std::optional<Date> pausedUntil;
  HotkeyTable hotkeys = HotkeyDefaults::migrate(std::nullopt);
  bool loginItemDefaulted = false;
  bool onboarded = false;
  std::optional<Date> lastBackup;
  bool aiEnabled = false;
  std::string dropFrom = "notch";
  bool cliEnabled = false;

  static Preferences read(const SettingsStore& store);

  // The password managers' identifiers, sorted.
  static std::vector<std::string> defaultIgnoredApps();

  // The end of a pause "until resumed": the platform's distant future.
  static constexpr Date kDistantFuture = 64092211200.0;

  // True while a pause end lies strictly later than `now`.
  static bool isPaused(const std::optional<Date>& pausedUntil, Date now) {
    return pausedUntil && *pausedUntil > now;
  }

  friend bool operator==(const Preferences&, const Preferences&) = default;
};

}  // namespace vd
