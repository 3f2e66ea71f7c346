#pragma once

namespace vd {

// What the desktop lets this application do. X11 knows no such permissions:
// controlling the computer needs only the XTEST extension, and any client
// may read the clipboard or the screen.
class Trust {
 public:
  virtual ~Trust() = default;

  // Whether synthetic keystrokes reach other applications (the paste).
  virtual bool accessibility() = 0;

  // Whether the clipboard may be read without being refused.
  virtual bool pasteboardAllowed() = 0;

  // Whether the screen's pixels may be read; asks nothing of the user.
  virtual bool screenCaptureAllowed() = 0;
};

}  // namespace vd
