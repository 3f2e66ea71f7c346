#pragma once

#include <cstdint>

namespace vd {

// The keyboard and the pointer held for the overlays, on Qt's own X
// connection, both with owner events: a press or a key over any window of
// ours reaches that window, everything else the grab's window. The pointer
// shows the crosshair wherever it goes. Main thread only.
class SnapGrab {
 public:
  SnapGrab() = default;
  ~SnapGrab();
  SnapGrab(const SnapGrab&) = delete;
  SnapGrab& operator=(const SnapGrab&) = delete;

  // Takes both on `window` (0 for the root), or moves them there; false
  // when another client holds either. Moving a grab between our windows
  // never lets it go, so nobody else can take it meanwhile.
  bool take(std::uint32_t window);
  // Lets go of both; the keyboard goes to `keyboardTo` instead when it is
  // not 0 (a window of ours that held it before).
  void release(std::uint32_t keyboardTo);

 private:
  std::uint32_t cursor_ = 0;
};

}  // namespace vd
