#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "platform/Workspace.h"

struct xcb_connection_t;
class QSocketNotifier;

namespace vd {

// The workspace over EWMH on a connection of our own: the active window's
// _NET_WM_PID and WM_CLASS, the application's desktop-entry id (from
// _GTK_APPLICATION_ID, _KDE_NET_WM_DESKTOP_FILE, the desktop entry whose
// StartupWMClass matches either half of WM_CLASS, or whose file name matches
// the class) and that entry's name.
// Windows of this process are ours, whatever their class.
//
// Needs a Qt event loop for the notifications; main thread only.
class X11Workspace final : public Workspace {
 public:
  explicit X11Workspace(const std::string& display = {});
  ~X11Workspace() override;
  X11Workspace(const X11Workspace&) = delete;
  X11Workspace& operator=(const X11Workspace&) = delete;

  bool available() const { return root_ != 0; }

  std::optional<RunningApp> frontmostApplication() override;
  bool openURL(std::string_view url) override;
  // Entries installed since the last look are found at once: the folders
  // are read again when one of them changed.
  std::optional<std::string> desktopIcon(std::string_view id) override;

  // A desktop entry as far as the workspace needs it.
  struct Entry {
    std::string id;  // file name without ".desktop"
    std::string name;
    std::string wmClass;
    std::string icon;
  };

 private:
  std::uint32_t atom(const char* name);
  std::optional<std::string> textProperty(std::uint32_t window, std::uint32_t property);
  std::optional<std::uint32_t> cardinal(std::uint32_t window, std::uint32_t property);
  void loadEntries();
  const Entry* entryFor(const std::string& id, const std::string& instance, const std::string& wmClass);
  void drain();

  xcb_connection_t* conn_ = nullptr;
  std::uint32_t root_ = 0;
  std::uint32_t activeAtom_ = 0, desktopAtom_ = 0;
  std::unique_ptr<QSocketNotifier> notifier_;
  std::optional<RunningApp> lastFront_;
  bool frontKnown_ = true;
  bool entriesLoaded_ = false;
  double entriesAt_ = 0;
  std::map<std::string, Entry> byId_;
  std::map<std::string, std::string> idByClass_;  // StartupWMClass, lower-cased -> id
  std::map<std::string, std::int64_t> folderTimes_;  // each folder's modification time at the last look
};

}  // namespace vd
