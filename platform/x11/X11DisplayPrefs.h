#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/DisplayPrefs.h"
#include "platform/Subscribers.h"

struct xcb_connection_t;
class QSocketNotifier;

namespace vd {

// The display's drawing preferences on a connection of our own: a
// compositor runs while some client owns _NET_WM_CM_S0; Reduce Motion is
// the desktop's XSETTINGS Gtk/EnableAnimations set to 0; Reduce
// Transparency stands for no compositor, since without one nothing behind a
// window can show through. Owner changes come from XFixes, so a compositor
// or settings daemon coming or going is noticed. Main thread only, with a
// Qt event loop.
class X11DisplayPrefs final : public DisplayPrefs {
 public:
  explicit X11DisplayPrefs(const char* display = nullptr);
  ~X11DisplayPrefs() override;
  X11DisplayPrefs(const X11DisplayPrefs&) = delete;
  X11DisplayPrefs& operator=(const X11DisplayPrefs&) = delete;

  bool compositing() override { return compositing_; }
  bool reduceMotion() override { return reduceMotion_; }
  bool reduceTransparency() override { return !compositing_; }
  Subscription subscribeChange(std::function<void()> handler) override { return changed_.add(std::move(handler)); }

  // An integer setting of an XSETTINGS property's bytes; nothing when the
  // bytes are not such a property or do not hold it.
  static std::optional<std::int32_t> intSetting(const std::vector<std::uint8_t>& property, const std::string& name);

 private:
  void read();
  void drain();
  std::uint32_t owner(std::uint32_t selection);

  xcb_connection_t* conn_ = nullptr;
  std::uint32_t root_ = 0;
  std::uint32_t cmAtom_ = 0, xsettingsAtom_ = 0, settingsAtom_ = 0;
  std::uint32_t settingsOwner_ = 0;
  std::uint8_t fixesEvent_ = 0;
  bool fixes_ = false;
  bool compositing_ = false;
  bool reduceMotion_ = false;
  std::unique_ptr<QSocketNotifier> notifier_;
  Subscribers<> changed_;
};

}  // namespace vd
