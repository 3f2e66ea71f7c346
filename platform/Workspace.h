#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "platform/Subscribers.h"
#include "platform/Subscription.h"

namespace vd {

// A running application as the workspace sees it.
struct RunningApp {
  // The application's identifier: on Linux its desktop-entry id, else the
  // class of its window. Absent when the window names none.
  std::optional<std::string> bundleID;
  // The name to show, from the desktop entry, else the window class.
  std::optional<std::string> name;
  std::int64_t pid = 0;  // 0 when unknown

  bool operator==(const RunningApp&) const = default;
};

// The desktop around the application: which application is in front, our
// own identity, and word when the front application or the workspace
// (virtual desktop) changes.
class Workspace {
 public:
  using ActivationHandler = std::function<void(const std::optional<RunningApp>&)>;

  static constexpr std::string_view ownBundleID = "com.vandrel.app";

  virtual ~Workspace() = default;

  // The application whose window is active; nothing when no window is.
  // Our own windows give our own identifier.
  virtual std::optional<RunningApp> frontmostApplication() = 0;

  // Called on the main thread after the active application changed, and
  // after the current virtual desktop changed, for as long as the
  // subscription is kept.
  Subscription subscribeActivation(ActivationHandler handler) { return activation_.add(std::move(handler)); }
  Subscription subscribeSpaceChange(std::function<void()> handler) { return space_.add(std::move(handler)); }

  // One handler each of the same, for owners that need no more: setting
  // another replaces it, an empty one removes it.
  void setActivationHandler(ActivationHandler handler) { activationSlot_ = subscribeActivation(std::move(handler)); }
  void setSpaceChangeHandler(std::function<void()> handler) { spaceSlot_ = subscribeSpaceChange(std::move(handler)); }

  // Opens a URL with the desktop's handler, never through a shell; false
  // when the text is no URL or nothing opened it.
  virtual bool openURL(std::string_view url) = 0;

  // The Icon value (a theme icon name or an absolute path) of the desktop
  // entry with this id among those found in the application folders;
  // nothing when no entry has the id or it names no icon.
  virtual std::optional<std::string> desktopIcon(std::string_view id) {
    (void)id;
    return std::nullopt;
  }

 protected:
  void publishActivation(const std::optional<RunningApp>& front) { activation_(front); }
  void publishSpaceChange() { space_(); }
  bool watchesActivation() const { return !activation_.empty(); }
  bool watchesSpaceChange() const { return !space_.empty(); }

 private:
  Subscribers<const std::optional<RunningApp>&> activation_;
  Subscribers<> space_;
  Subscription activationSlot_, spaceSlot_;
};

}  // namespace vd
