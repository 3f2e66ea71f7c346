#include "app/kit/OutlinePath.h"

#include <QPolygonF>

#include <algorithm>
#include <cmath>
#include <vector>

namespace vd::OutlinePath {

QPainterPath path(const Outline& outline) {
  QPainterPath p;
  p.setFillRule(Qt::WindingFill);
  for (const OutlineStep& s : outline) {
    switch (s.kind) {
      case OutlineStep::Kind::move: p.moveTo(s.to.x, s.to.y); break;
      case OutlineStep::Kind::line: p.lineTo(s.to.x, s.to.y); break;
      case OutlineStep::Kind::quad: p.quadTo(s.via.x, s.via.y, s.to.x, s.to.y); break;
      case OutlineStep::Kind::close: p.closeSubpath(); break;
    }
  }
  return p;
}

QRegion region(const Outline& outline) {
  const QPolygonF poly = path(outline).toFillPolygon();
  const QRect bounds = poly.boundingRect().toAlignedRect();
  QRegion r;
  std::vector<double> xs;
  for (int y = bounds.top(); y <= bounds.bottom(); ++y) {
    const double cy = y + 0.5;
    xs.clear();
    for (qsizetype i = 0; i + 1 < poly.size(); ++i) {
      const QPointF a = poly[i], b = poly[i + 1];
      if ((a.y() <= cy) == (b.y() <= cy)) continue;
      xs.push_back(a.x() + (cy - a.y()) * (b.x() - a.x()) / (b.y() - a.y()));
    }
    std::sort(xs.begin(), xs.end());
    // Pixels whose centres lie between a pair of crossings.
    for (std::size_t i = 0; i + 1 < xs.size(); i += 2) {
      const int from = int(std::ceil(xs[i] - 0.5)), to = int(std::ceil(xs[i + 1] - 0.5));
      if (to > from) r += QRect(from, y, to - from, 1);
    }
  }
  return r;
}

}  // namespace vd::OutlinePath
