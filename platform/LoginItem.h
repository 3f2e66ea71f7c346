#pragma once

namespace vd {

// Launch at login for this application. The desktop keeps the item; the
// application stores no copy of its state and reads it back every time.
class LoginItem {
 public:
  enum class State { on, off, requiresApproval };

  static const char* name(State s) {
    switch (s) {
      case State::on: return "on";
      case State::off: return "off";
      case State::requiresApproval: return "requiresApproval";
    }
    return "off";
  }

  virtual ~LoginItem() = default;

  // Switches launch at login on or off, then returns the state that really
  // holds. A failure is logged ("launch at login failed: " and the reason),
  // never returned.
  virtual State set(bool on) = 0;

  // The state as it stands, without switching.
  virtual State state() = 0;
};

}  // namespace vd
