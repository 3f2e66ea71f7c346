#pragma once
#include <string>

#include "platform/Trust.h"

struct xcb_connection_t;

namespace vd {

// Trust on X11: synthetic input is allowed exactly when the server offers
// XTEST; the clipboard is always readable, and the screen whenever the
// server answers.
class X11Trust final : public Trust {
 public:
  // An empty display name means $DISPLAY.
  explicit X11Trust(const std::string& display = {});
  ~X11Trust() override;
  X11Trust(const X11Trust&) = delete;
  X11Trust& operator=(const X11Trust&) = delete;

  bool accessibility() override;
  bool pasteboardAllowed() override { return true; }
  bool screenCaptureAllowed() override;

 private:
  xcb_connection_t* conn_ = nullptr;
};

}  // namespace vd
