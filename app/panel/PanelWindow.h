#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "app/panel/FocusedText.h"
#include "core/panel/ScreenRect.h"

namespace vd {

// The window the notch panel shows in, as its controller drives it. The
// real one is NotchPanel; logic tests use their own.
class PanelWindow {
 public:
  virtual ~PanelWindow() = default;

  // Moves the window; its size never changes.
  virtual void setFrame(const ScreenRect& frame) = 0;
  virtual ScreenRect frame() const = 0;
  virtual void setAlpha(double alpha) = 0;

  // Shows it on top of everything without taking the keyboard.
  virtual void orderFront() = 0;
  // Shows it on top and takes the keyboard, leaving the active window and
  // the input focus where they are.
  virtual void makeKey() = 0;
  // Gives the keyboard back and hides it.
  virtual void orderOut() = 0;

  // Whether it holds the keyboard now.
  virtual bool isKey() const = 0;
  virtual bool isVisible() const = 0;

  // The part of the window that is drawn and takes clicks: `surface`
  // hanging from the top edge, centred. With a compositor the rest is clear
  // and lets clicks through; without one it is cut away.
  virtual void setSurface(ScreenSize surface, bool compositing) = 0;

  // Whether a modal layer (a prompt inside the panel) is up.
  virtual bool hasModalLayer() const = 0;

  // The text item the keyboard focus is in, if any; none by default.
  virtual std::unique_ptr<FocusedText> focusedText() { return nullptr; }

  // Called when the keyboard left the window by any road: the window was
  // hidden, or the grab was given up.
  virtual void setResignHandler(std::function<void()> handler) = 0;

  // Runs `during` with the keyboard let go, then takes it again; a window
  // that holds no keyboard just runs it. Not a resignation.
  virtual bool lendKeyboard(const std::function<bool()>& during) { return during(); }
};

}  // namespace vd
