#pragma once

#include <cstdint>
#include <functional>

namespace vd {

// System-wide hot keys: a key with its modifiers, grabbed so that it reaches
// this application whichever window has the keyboard. Main thread only.
class Hotkeys {
 public:
  using Id = std::uint32_t;

  enum class Outcome {
    grabbed,
    // Another client holds the combination.
    inUse,
    // The keyboard layout has no key for the keysym.
    noKey,
    // The server refused for another reason; `error` says which.
    failed,
  };
  struct Grab {
    Outcome outcome = Outcome::failed;
    int error = 0;  // the X error code when failed
  };

  // Called once for each press and each release of a grabbed combination,
  // on the main thread and never inside the call that received the event.
  // A held key gives one press and one release.
  using Handler = std::function<void(Id id, bool pressed)>;

  virtual ~Hotkeys() = default;

  virtual void setHandler(Handler handler) = 0;

  // Grabs the combination under `id` (the caller's). `modifiers` is a set of
  // Shortcut::Modifier bits; the lock keys (CapsLock, NumLock) never stop a
  // hot key from working. A grab that does not succeed holds nothing.
  virtual Grab grab(Id id, std::uint32_t keysym, std::uint32_t modifiers) = 0;

  // Gives the combination back; an unknown id does nothing.
  virtual void ungrab(Id id) = 0;
};

}  // namespace vd
