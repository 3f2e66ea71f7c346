#pragma once
#include <memory>
#include <string>
#include <vector>

#include "platform/KeySynth.h"

struct xcb_connection_t;

namespace vd {

// KeySynth over the XTEST extension on its own X connection. Keycodes are
// looked up by keysym at every keystroke, so a layout change in between is
// followed; so is the application in front, read from the window manager's
// active window (its desktop-entry id and WM_CLASS).
class X11KeySynth final : public KeySynth {
 public:
  // An empty display name means $DISPLAY.
  explicit X11KeySynth(const std::string& display = {});
  ~X11KeySynth() override;
  X11KeySynth(const X11KeySynth&) = delete;
  X11KeySynth& operator=(const X11KeySynth&) = delete;

  uint32_t modifiers() override;
  uint32_t modifierState() override;
  ClipboardKeys::Keys frontKeys() override;
  bool postPaste() override;
  bool postCopy() override;
  bool type(const std::vector<KeyStroke>& strokes, const KeyPosted& posted) override;
  void restoreKeys() override;

  // Whether the connection is up and the server offers XTEST.
  bool available() const;

 private:
  bool postChord(ClipboardKeys::Chord chord, uint32_t keysym);
  // The active window's desktop-entry ids and WM_CLASS names; empty when
  // no window is active.
  std::vector<std::string> frontNames();

  xcb_connection_t* conn_ = nullptr;
  bool xtest_ = false;
  uint32_t activeWindow_ = 0;
  uint32_t gtkAppID_ = 0;
  uint32_t kdeDesktopFile_ = 0;

  // What typing keeps between calls: the spare keys and what they hold
  // (X11KeySynthTyping.cpp).
  struct Typing;
  std::shared_ptr<Typing> typing_;  // shared: freed where Typing is complete
};

}  // namespace vd
