#include "core/panel/NeckShape.h"

namespace vd {

Outline NeckShape::path(double midX) const {
  using K = OutlineStep::Kind;
  const double L = midX - w / 2, R = midX + w / 2;
  Outline o;
  o.push_back({K::move, {L - shoulder, 0}, {}});
  o.push_back({K::line, {R + shoulder, 0}, {}});
  if (shoulder > 0) o.push_back({K::quad, {R, shoulder}, {R, 0}});
  o.push_back({K::line, {R, h - corner}, {}});
  o.push_back({K::quad, {R - corner, h}, {R, h}});
  o.push_back({K::line, {L + corner, h}, {}});
  o.push_back({K::quad, {L, h - corner}, {L, h}});
  o.push_back({K::line, {L, shoulder}, {}});
  if (shoulder > 0) o.push_back({K::quad, {L - shoulder, 0}, {L, 0}});
  o.push_back({K::close, {}, {}});
  return o;
}

}  // namespace vd
