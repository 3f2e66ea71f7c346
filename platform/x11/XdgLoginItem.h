#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/util/FileSystem.h"
#include "platform/LoginItem.h"

namespace vd {

// Launch at login as an XDG autostart entry: the user's entry in
// $XDG_CONFIG_HOME/autostart overrides one of the same name in the system's
// $XDG_CONFIG_DIRS/autostart folders. Nothing on this desktop asks the user
// to approve an entry, so the state is never requiresApproval.
class XdgLoginItem final : public LoginItem {
 public:
  static constexpr const char* kFileName = "com.vandrel.app.desktop";
  // An entry larger than this is nothing we wrote; it reads as off.
  static constexpr std::size_t kMaxEntrySize = 64 * 1024;

  struct Places {
    std::filesystem::path configHome;                // the user's folder
    std::vector<std::filesystem::path> configDirs;   // the system's, most important first
    std::filesystem::path program;                   // what the entry starts
  };
  // $XDG_CONFIG_HOME (else ~/.config), $XDG_CONFIG_DIRS (else /etc/xdg) and
  // the running binary's absolute path.
  static Places fromEnvironment();

  using LogLine = std::function<void(std::string_view)>;
  explicit XdgLoginItem(Places places = fromEnvironment(), LogLine log = {},
                        std::shared_ptr<FileSystem> fs = FileSystem::posix());

  State set(bool on) override;
  State state() override;

  std::filesystem::path userEntry() const;

  // The entry that starts `program`, and the Exec value for it.
  static std::string entryText(const std::filesystem::path& program);
  static std::string execValue(const std::filesystem::path& program);
  // The program an Exec value starts, undoing both levels of escaping;
  // empty when the value is not well formed.
  static std::string execProgram(std::string_view exec);

 private:
  std::filesystem::path systemEntry() const;
  bool write(const std::string& text);
  void fail(const std::string& reason);
  // Removes the temporary files of writers killed before their rename.
  void sweepLeftovers();

  Places places_;
  LogLine log_;
  std::shared_ptr<FileSystem> fs_;
};

}  // namespace vd
