#include "core/panel/NotchShape.h"

#include <algorithm>

namespace vd {

namespace {

double nonNegative(double v) { return v > 0 ? v : 0; }  // also NaN

}  // namespace

double NotchShape::shoulder() const {
  if (hasNotch) return 0;
  return std::min(24.0, nonNegative(size.height) / 2);
}

double NotchShape::corner() const {
  const double w = nonNegative(size.width), h = nonNegative(size.height);
  const double c = std::min({40.0, w / 2, h});
  return std::min(c, h - shoulder());
}

NotchShape NotchShape::inset(double a) const {
  return {{size.width - 2 * a, size.height - a}, hasNotch};
}

Outline NotchShape::path(double midX, double top) const {
  using K = OutlineStep::Kind;
  const double w = nonNegative(size.width), h = nonNegative(size.height);
  const double left = midX - w / 2, right = left + w, bottom = top + h;
  const double c = corner(), s = shoulder();
  Outline o;
  o.push_back({K::move, {left + s, top}, {}});
  o.push_back({K::line, {right - s, top}, {}});
  if (s > 0) o.push_back({K::quad, {right, top + s}, {right, top}});
  o.push_back({K::line, {right, bottom - c}, {}});
  o.push_back({K::quad, {right - c, bottom}, {right, bottom}});
  o.push_back({K::line, {left + c, bottom}, {}});
  o.push_back({K::quad, {left, bottom - c}, {left, bottom}});
  o.push_back({K::line, {left, top + s}, {}});
  if (s > 0) o.push_back({K::quad, {left + s, top}, {left, top}});
  o.push_back({K::close, {}, {}});
  return o;
}

}  // namespace vd
