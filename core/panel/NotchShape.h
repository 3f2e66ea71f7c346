#pragma once

#include "core/panel/Outline.h"
#include "core/panel/ScreenRect.h"

namespace vd {

// The panel's surface: a w x h block hanging from the top edge, lower
// corners rounded by `corner`; without a notch the upper corners curve into
// the screen edge by `shoulder`, beside a notch they stay square.
struct NotchShape {
  ScreenSize size;
  bool hasNotch = false;

  // The lower corners' size. Where shoulder and corner together would not
  // fit the height (every closed size), the corner gives way: taller, the
  // side would run upwards and the outline fold over itself.
  double corner() const;
  double shoulder() const;

  // Narrower by 2a and shorter by a: the top stays on the screen edge.
  NotchShape inset(double a) const;

  // Centred on midX, from the top edge at `top` downwards.
  Outline path(double midX, double top) const;
};

}  // namespace vd
