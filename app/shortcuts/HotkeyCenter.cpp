#include "app/shortcuts/HotkeyCenter.h"

#include "core/shortcuts/ShortcutText.h"

namespace vd {
namespace {
HotkeyCenter* sharedCenter = nullptr;
}

HotkeyCenter::HotkeyCenter(Hotkeys& keys) : keys_(keys) {
  keys_.setHandler([this](Id id, bool pressed) { dispatch(id, pressed); });
}

HotkeyCenter* HotkeyCenter::shared() { return sharedCenter; }
void HotkeyCenter::setShared(HotkeyCenter* center) { sharedCenter = center; }

std::optional<std::string> HotkeyCenter::registerShortcut(const std::string& text, Action press,
                                                          Action release) {
  const auto key = ShortcutText::parse(text);
  if (!key) return kNotValid;
  const Id id = nextID_++;
  const Hotkeys::Grab g = keys_.grab(id, key->keysym, key->modifiers);
  switch (g.outcome) {
    case Hotkeys::Outcome::grabbed:
      bindings_[id] = Binding{std::move(press), std::move(release)};
      return std::nullopt;
    case Hotkeys::Outcome::inUse:
      return "Another app already uses " + ShortcutText::pretty(text);
    case Hotkeys::Outcome::noKey:
      return "This keyboard layout has no key for " + ShortcutText::keyName(key->keysym);
    case Hotkeys::Outcome::failed: break;
  }
  return "Could not register (error " + std::to_string(g.error) + ")";
}

std::optional<HotkeyCenter::Id> HotkeyCenter::registerKey(std::uint32_t keysym, std::uint32_t modifiers,
                                                          Action press) {
  const Id id = nextID_++;
  if (keys_.grab(id, keysym, modifiers).outcome != Hotkeys::Outcome::grabbed) return std::nullopt;
  bindings_[id] = Binding{std::move(press), {}};
  return id;
}

void HotkeyCenter::unregister(Id id) {
  if (bindings_.erase(id)) keys_.ungrab(id);
}

void HotkeyCenter::unregisterAll() {
  for (const auto& entry : bindings_) keys_.ungrab(entry.first);
  bindings_.clear();
}

std::string HotkeyCenter::shown(const std::string& action, const HotkeyTable& stored) {
  if (auto s = stored.find(action); s != stored.end()) return ShortcutText::pretty(s->second);
  const HotkeyTable& defaults = HotkeyDefaults::current();
  if (auto d = defaults.find(action); d != defaults.end()) return ShortcutText::pretty(d->second);
  return "";
}

void HotkeyCenter::dispatch(Id id, bool pressed) {
  auto b = bindings_.find(id);
  if (b == bindings_.end()) return;
  // Copied: an action may unregister its own binding.
  Action run = pressed ? b->second.press : b->second.release;
  if (run) run();
}

}  // namespace vd
