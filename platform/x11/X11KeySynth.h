#pragma once
#include <string>

#include "platform/KeySynth.h"

struct xcb_connection_t;

namespace vd {

// KeySynth over the XTEST extension on its own X connection. Keycodes are
// looked up by keysym at every keystroke, so a layout change in between is
// followed.
class X11KeySynth final : public KeySynth {
 public:
  // An empty display name means $DISPLAY.
  explicit X11KeySynth(const std::string& display = {});
  ~X11KeySynth() override;
  X11KeySynth(const X11KeySynth&) = delete;
  X11KeySynth& operator=(const X11KeySynth&) = delete;

  uint32_t modifiers() override;
  bool postPaste() override;
  bool postCopy() override;

  // Whether the connection is up and the server offers XTEST.
  bool available() const;

 private:
  bool postCtrlLetter(uint32_t keysym);

  xcb_connection_t* conn_ = nullptr;
  bool xtest_ = false;
};

}  // namespace vd
