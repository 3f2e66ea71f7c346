#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace vd {

// One key or button the user pressed or released anywhere on the desktop.
struct KeyInput {
  enum class Kind { keyDown, keyUp, buttonDown };

  Kind kind = Kind::keyDown;
  std::uint32_t keycode = 0;  // keys: the hardware keycode; buttons: the button number
  // Keys: the key's symbol in the current layout and level, in the X11 keysym
  // numbering (which also covers Unicode as 0x1000000 + code point); 0 when
  // the key has none.
  std::uint32_t keysym = 0;
  // What a key down types in the current layout, dead keys composed; empty
  // when it types nothing (a dead key waiting for its letter, a function key).
  std::string text;
  bool composing = false;    // a dead key or compose sequence has begun and awaits more keys
  std::uint32_t modifiers = 0;  // KeySynth::Modifier bits in effect at the press
  bool isModifier = false;   // Shift, Ctrl, Alt, Super, AltGr, the locks, group switches
  bool synthetic = false;    // posted through the synthetic-input device, by us or another program
};

// Listens to every key and click on the desktop without taking or changing
// any of them: a listen-only tap. Handlers run on the main thread.
class KeyListener {
 public:
  using Handler = std::function<void(const KeyInput&)>;
  // Asked about each synthetic key before its text is worked out: true
  // drops the event as one of our own (it is then never handed over).
  using OwnKeyFilter = std::function<bool(std::uint32_t keycode, bool down)>;

  virtual ~KeyListener() = default;

  // Starts listening; false when the desktop does not let us.
  virtual bool start(Handler handler) = 0;
  virtual void stop() = 0;
  virtual bool listening() const = 0;
  virtual void setOwnKeyFilter(OwnKeyFilter filter) = 0;

  // Whether another client holds the keyboard (a password prompt, a screen
  // locker): keys then go to it alone, and typing would land nowhere safe.
  virtual bool keyboardGrabbedElsewhere() = 0;

  // How long a held key waits before the system repeats it, in seconds.
  virtual double repeatDelay() = 0;
};

}  // namespace vd
