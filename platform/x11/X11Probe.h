#pragma once

#include <string>

namespace vd::X11Probe {

// What the X server offers, in place of the privacy permissions X11 does not
// have: XTEST for posting (and so for pasting), XInput 2 raw events for
// listening to keys, and a server that answers for reading the screen.
struct Offers {
  bool xtest = false;
  bool xinput2 = false;
  bool answers = false;
};

// Asked over a connection of its own; all false when the display does not
// open. An empty name means $DISPLAY.
Offers offers(const std::string& display = {});

}  // namespace vd::X11Probe
