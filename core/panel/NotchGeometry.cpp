#include "core/panel/NotchGeometry.h"

namespace vd {

NotchGeometry NotchGeometry::of(const ScreenInfo& s) {
  const auto& l = s.auxiliaryTopLeft;
  const auto& r = s.auxiliaryTopRight;
  if (s.topInset > 0 && l && r && l->right() < r->left())
    return {s.frame, s.topInset, r->left() - l->right(), (r->left() + l->right()) / 2};
  const double band = s.visible.top() - s.frame.top();
  return {s.frame, band >= 0 ? band : 0, 0, s.frame.midX()};
}

}  // namespace vd
