#include "core/panel/SpringCurve.h"

#include <algorithm>
#include <cmath>

namespace vd {
namespace {

constexpr double kPi = 3.14159265358979323846;
// The envelope left when the spring counts as settled.
constexpr double kSettled = 1e-3;

}  // namespace

double SpringCurve::duration() const {
  const double w0 = 2 * kPi / std::max(response, 1e-3);
  const double zeta = std::clamp(damping, 0.01, 4.0);
  // The slowest decaying part: e^(-zeta w0 t) below critical damping, the
  // slower root above it.
  const double rate = zeta <= 1 ? zeta * w0 : w0 * (zeta - std::sqrt(zeta * zeta - 1));
  return std::log(1 / kSettled) / rate;
}

double SpringCurve::at(double t) const {
  if (t <= 0) return 0;
  const double w0 = 2 * kPi / std::max(response, 1e-3);
  const double zeta = std::clamp(damping, 0.01, 4.0);
  if (zeta < 1) {
    const double wd = w0 * std::sqrt(1 - zeta * zeta);
    return 1 - std::exp(-zeta * w0 * t) * (std::cos(wd * t) + zeta * w0 / wd * std::sin(wd * t));
  }
  if (zeta == 1) return 1 - std::exp(-w0 * t) * (1 + w0 * t);
  const double s = std::sqrt(zeta * zeta - 1);
  const double r1 = -w0 * (zeta - s), r2 = -w0 * (zeta + s);
  return 1 - (r2 * std::exp(r1 * t) - r1 * std::exp(r2 * t)) / (r2 - r1);
}

double SpringCurve::progress(double fraction) const {
  if (fraction <= 0) return 0;
  if (fraction >= 1) return 1;
  const double d = duration();
  return at(fraction * d) / at(d);
}

}  // namespace vd
