#pragma once

#include "core/panel/Outline.h"

namespace vd {

// The black block over a camera housing: w x h with lower corners rounded
// by `corner`, its top edge flaring out by `shoulder` on each side in
// concave curves into the screen edge.
struct NeckShape {
  double w = 0;
  double h = 0;
  double shoulder = 0;
  double corner = 0;

  // Centred on midX, the top edge at y = 0.
  Outline path(double midX) const;
};

}  // namespace vd
