#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>

#include "core/shortcuts/HotkeyDefaults.h"
#include "platform/Hotkeys.h"

namespace vd {

// Turns stored shortcut texts into system-wide hot keys and runs the
// application's actions when they are pressed and released. Also serves
// short-lived raw keys (Esc while a floating surface is up). Main thread
// only; the application makes one `shared` instance at start-up.
class HotkeyCenter {
 public:
  using Action = std::function<void()>;
  using Id = Hotkeys::Id;

  explicit HotkeyCenter(Hotkeys& keys);
  HotkeyCenter(const HotkeyCenter&) = delete;
  HotkeyCenter& operator=(const HotkeyCenter&) = delete;

  static HotkeyCenter* shared();
  static void setShared(HotkeyCenter* center);

  static constexpr const char* kNotValid = "Not a valid shortcut";

  // Nothing when the hot key is active, else the sentence to show. An
  // unparsable text consumes no id; every other attempt does.
  std::optional<std::string> registerShortcut(const std::string& text, Action press,
                                              Action release = {});
  // A raw key by keysym and Shortcut::Modifier bits; nothing when refused.
  std::optional<Id> registerKey(std::uint32_t keysym, std::uint32_t modifiers, Action press);
  void unregister(Id id);
  void unregisterAll();

  // The display form of the shortcut an action has now: the stored text,
  // else the default, else "".
  static std::string shown(const std::string& action, const HotkeyTable& stored);

  std::size_t count() const { return bindings_.size(); }

 private:
  struct Binding {
    Action press;
    Action release;
  };

  void dispatch(Id id, bool pressed);

  Hotkeys& keys_;
  std::map<Id, Binding> bindings_;
  Id nextID_ = 1;
};

}  // namespace vd
