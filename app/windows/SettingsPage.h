#pragma once

#include <optional>
#include <string>

namespace vd {

// The pages of the settings window, in order.
enum class SettingsPage { general, shortcuts, privacy, ai, storage };

namespace SettingsPages {

// "General", "Shortcuts", "Privacy", "AI", "Storage".
inline const char* raw(SettingsPage page) {
  switch (page) {
    case SettingsPage::general: return "General";
    case SettingsPage::shortcuts: return "Shortcuts";
    case SettingsPage::privacy: return "Privacy";
    case SettingsPage::ai: return "AI";
    case SettingsPage::storage: return "Storage";
  }
  return "General";
}

// The page whose raw value is exactly `name`; nothing for any other text.
inline std::optional<SettingsPage> fromRaw(const std::string& name) {
  for (SettingsPage p : {SettingsPage::general, SettingsPage::shortcuts, SettingsPage::privacy,
                         SettingsPage::ai, SettingsPage::storage})
    if (name == raw(p)) return p;
  return std::nullopt;
}

}  // namespace SettingsPages
}  // namespace vd
