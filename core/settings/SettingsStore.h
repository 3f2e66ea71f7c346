#pragma once

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <system_error>

#include "core/settings/SettingsValue.h"
#include "core/util/FileSystem.h"

namespace vd {

// The preferences file: typed values by key in "settings.json", read once
// when the store is opened. A change is written at once as a new file put
// in place by rename, so the file on disk is always either the old or the
// new one and a reader in another process never sees a half-written one.
//
// A change writes only its own key over what the file holds at that moment,
// so several stores over one folder (the preferences and the AI
// preferences) keep each other's keys; a key whose write failed is written
// again with the next change. Changes made to the file by anyone else after
// opening are not seen by get().
//
// A file that cannot be read or parsed opens as an empty store and is left
// untouched until the first change, which first moves it aside as
// "settings.json.unreadable-<Unix time>" so nothing the user had is lost.
// One thread at a time.
class SettingsStore {
 public:
  static constexpr const char* fileName = "settings.json";

  using Environment = std::function<std::optional<std::string>(const char* name)>;
  // $XDG_CONFIG_HOME/vandrel when XDG_CONFIG_HOME is absolute, else
  // $HOME/.config/vandrel. Pure.
  static std::filesystem::path folderFor(const Environment& env);
  static std::filesystem::path defaultFolder();

  explicit SettingsStore(std::filesystem::path folder,
                         std::shared_ptr<FileSystem> fs = FileSystem::posix());

  const SettingsValue* get(const std::string& key) const;
  bool empty() const { return values_.empty(); }
  // Whether the file was there but unreadable when the store was opened.
  bool openedDamaged() const { return openedDamaged_; }

  // Both keep the new value in memory even when the file cannot be
  // written; the next change tries again with everything.
  std::error_code set(const std::string& key, SettingsValue value);
  std::error_code remove(const std::string& key);

  const std::filesystem::path& folder() const { return folder_; }
  std::filesystem::path file() const { return folder_ / fileName; }

  // The file's text for a set of values, and the values in a file's text
  // (nothing when it is no settings file).
  static std::string encode(const std::map<std::string, SettingsValue>& values);
  static std::optional<std::map<std::string, SettingsValue>> decode(const std::string& text);

 private:
  std::error_code save(const std::string& key);
  bool moveDamagedAside(std::error_code& ec);

  std::filesystem::path folder_;
  std::shared_ptr<FileSystem> fs_;
  std::map<std::string, SettingsValue> values_;
  bool openedDamaged_ = false;
  bool damagedInPlace_ = false;
  std::set<std::string> pending_;  // keys not yet on disk as they are here
};

}  // namespace vd
