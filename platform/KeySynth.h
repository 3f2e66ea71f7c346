#pragma once
#include <cstdint>
#include <functional>
#include <vector>

#include "platform/KeyStroke.h"

#include "core/policy/ClipboardKeys.h"

namespace vd {

// Synthetic keystrokes into the application in front, and the state of the
// modifier keys. Pasting and copying into the queue post the front
// application's clipboard shortcuts through it, after waiting for the
// user's own modifier keys to come up (a held Shift or Super would turn
// Ctrl+V into another shortcut).
class KeySynth {
 public:
  // Modifier keys by their Linux names. The clipboard shortcuts use Ctrl;
  // Shift, Super and Alt are the keys a paste waits for.
  enum Modifier : uint32_t {
    Shift = 1u << 0,
    Ctrl = 1u << 1,
    Alt = 1u << 2,
    Super = 1u << 3,
  };
  static constexpr uint32_t kWaitedModifiers = Shift | Alt | Super;

  virtual ~KeySynth() = default;

  // The modifier keys held right now, as a set of Modifier bits.
  virtual uint32_t modifiers() = 0;
  // The same state as the window system reports it (on X11 the core
  // key-and-button mask), for the log.
  virtual uint32_t modifierState() { return modifiers(); }

  // The copy and paste keys of the application in front
  // (ClipboardKeys::forApplication); Ctrl+C and Ctrl+V when it is unknown.
  virtual ClipboardKeys::Keys frontKeys() = 0;

  // One paste (copy) keystroke of the application in front: Ctrl+V (Ctrl+C),
  // or a terminal's own chord. False when nothing was posted: no synthetic
  // input, no key for the letter in the current layout, or an application
  // that binds no such key.
  virtual bool postPaste() = 0;
  virtual bool postCopy() = 0;

  // Called with every key event `type` posts, before it is posted, so the
  // caller can tell its own keys from everyone else's when they come back.
  using KeyPosted = std::function<void(std::uint32_t keycode, bool down)>;

  // Types the strokes into whatever has the keyboard, back to back: each
  // character by its key in the current layout (with Shift or AltGr held
  // around it), one the layout lacks on a spare key mapped to it for the
  // while. Spare keys keep their new mapping until restoreKeys(), so the
  // receiving application reads every key under the mapping it was typed
  // with. False when nothing could be posted.
  virtual bool type(const std::vector<KeyStroke>& strokes, const KeyPosted& posted) {
    (void)strokes;
    (void)posted;
    return false;
  }
  // Gives the spare keys their earlier mapping back; nothing when none was
  // changed.
  virtual void restoreKeys() {}
};

}  // namespace vd
