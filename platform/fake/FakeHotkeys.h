#pragma once

#include <map>
#include <set>
#include <utility>

#include "platform/Hotkeys.h"

namespace vd {

// Hot keys for tests: grabs are recorded, combinations can be marked as held
// by another client or refused, and tests press and release them by hand.
class FakeHotkeys final : public Hotkeys {
 public:
  struct Key {
    std::uint32_t keysym;
    std::uint32_t modifiers;
    auto operator<=>(const Key&) const = default;
  };

  void setHandler(Handler handler) override { handler_ = std::move(handler); }

  Grab grab(Id id, std::uint32_t keysym, std::uint32_t modifiers) override {
    const Key k{keysym, modifiers};
    ++attempts;
    if (taken.contains(k)) return {Outcome::inUse, 10};
    if (missing.contains(keysym)) return {Outcome::noKey, 0};
    if (auto r = refused.find(k); r != refused.end()) return {Outcome::failed, r->second};
    grabs[id] = k;
    return {Outcome::grabbed, 0};
  }

  void ungrab(Id id) override { grabs.erase(id); }

  // Delivers an event for whatever id holds the combination now, as the
  // server would; nothing when none does.
  void press(Key k) { deliver(k, true); }
  void release(Key k) { deliver(k, false); }
  // Delivers an event for an id, grabbed or not (a late event).
  void deliver(Id id, bool pressed) {
    if (handler_) handler_(id, pressed);
  }

  std::map<Id, Key> grabs;
  std::set<Key> taken;                // held by another client
  std::set<std::uint32_t> missing;    // keysyms the layout lacks
  std::map<Key, int> refused;         // other X errors
  int attempts = 0;

 private:
  void deliver(Key k, bool pressed) {
    for (const auto& [id, key] : grabs)
      if (key == k) return deliver(id, pressed);
  }

  Handler handler_;
};

}  // namespace vd
