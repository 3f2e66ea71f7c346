#pragma once

namespace vd {

// A spring's step response as an easing curve: a damped oscillator that
// starts at rest at 0 and settles on 1. `response` is the period of the
// undamped spring in seconds, `damping` the fraction of critical damping
// (1 never overshoots, less rings). The curve is cut where the remaining
// swing falls under a thousandth and scaled so it ends on exactly 1.
struct SpringCurve {
  double response = 0.34;
  double damping = 0.86;

  // Seconds until the spring counts as settled.
  double duration() const;
  // The position at `seconds` after the start, unscaled.
  double at(double seconds) const;
  // The position at a fraction (0 to 1) of duration(): 0 at 0, 1 at 1.
  double progress(double fraction) const;
};

}  // namespace vd
