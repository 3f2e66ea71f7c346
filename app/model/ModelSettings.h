#pragma once

#include <map>
#include <optional>
#include <string>

#include "core/model/Date.h"
#include "core/shortcuts/HotkeyDefaults.h"

namespace vd {

// The preferences the application model reads, and the one it writes (a
// timed pause ends by itself). The application runs it over Settings.
class ModelSettings {
 public:
  virtual ~ModelSettings() = default;

  virtual int codeSeconds() = 0;
  // Hours a detected secret stays in the history.
  virtual int secretHours() { return 24; }
  virtual bool wipeSecretsFromClipboard() = 0;
  virtual bool notchPopup() = 0;
  virtual bool dontSaveSecrets() = 0;
  virtual std::map<std::string, int> retentionDays() = 0;
  virtual std::optional<Date> pausedUntil() = 0;
  virtual void setPausedUntil(std::optional<Date> until) = 0;
  // The stored global shortcuts; none stored by default.
  virtual HotkeyTable hotkeys() { return {}; }
  // The prefix a new snippet's trigger starts with.
  virtual std::string snippetPrefix() { return ";"; }
  // Whether the AI features are on; off by default.
  virtual bool aiEnabled() { return false; }
};

}  // namespace vd
