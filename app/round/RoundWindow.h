#pragma once

#include <functional>

#include "core/panel/ScreenRect.h"

namespace vd {

// The window the round menu shows in, as its controller drives it. The real
// one is RoundPanel; logic tests use their own.
class RoundWindow {
 public:
  virtual ~RoundWindow() = default;

  virtual void setFrame(const ScreenRect& frame) = 0;
  virtual ScreenRect frame() const = 0;
  virtual void setAlpha(double alpha) = 0;

  // How the disc is drawn: see-through with its shadows over a compositor,
  // else solid inside a window cut to the disc.
  virtual void setCompositing(bool on) = 0;

  // Shows it on top of everything and takes the keyboard, leaving the
  // active window and the input focus where they are; false when the
  // keyboard could not be had (another client holds it).
  virtual bool orderFrontAndGrab() = 0;
  // Gives the keyboard back and hides it at once.
  virtual void orderOut() = 0;

  virtual bool isKey() const = 0;
  virtual bool isVisible() const = 0;

  // Called when the keyboard left the window without orderOut (another
  // client took it, the window went unviewable).
  virtual void setResignHandler(std::function<void()> handler) = 0;
  // Called on the main thread after a frame of the window reached the
  // screen.
  virtual void setFrameHandler(std::function<void()> handler) = 0;
};

}  // namespace vd
