#pragma once

namespace vd {

// A point on the desktop in X coordinates: origin at the top-left corner of
// the root window, y growing downwards, one unit per logical pixel.
struct ScreenPoint {
  double x = 0;
  double y = 0;

  bool operator==(const ScreenPoint&) const = default;
};

// A rectangle in the same coordinates. Containment is half-open with the
// left and top edges inside, so the panel's top row belongs to the panel
// and a point on a screen's right edge to the screen beside it.
struct ScreenRect {
  double x = 0;
  double y = 0;
  double width = 0;
  double height = 0;

  double left() const { return x; }
  double top() const { return y; }
  double right() const { return x + width; }
  double bottom() const { return y + height; }
  double midX() const { return x + width / 2; }

  bool contains(ScreenPoint p) const { return p.x >= x && p.x < right() && p.y >= y && p.y < bottom(); }

  bool operator==(const ScreenRect&) const = default;
};

// A width and height in logical pixels.
struct ScreenSize {
  double width = 0;
  double height = 0;

  bool operator==(const ScreenSize&) const = default;
};

}  // namespace vd
