#pragma once

#include <vector>

namespace vd {

// One step of a closed outline, in y-down coordinates: a move, a straight
// line or a quadratic curve to `to` (with its control point `via`), or the
// close back to the last move.
struct OutlineStep {
  enum class Kind { move, line, quad, close };
  struct Point {
    double x = 0;
    double y = 0;
    bool operator==(const Point&) const = default;
  };

  Kind kind = Kind::move;
  Point to;
  Point via;

  bool operator==(const OutlineStep&) const = default;
};

using Outline = std::vector<OutlineStep>;

}  // namespace vd
