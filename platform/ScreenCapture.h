#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "core/model/Bytes.h"

namespace vd {

// Pictures of the desktop as it shows, with this application's own windows
// left out on request. Main thread only.
class ScreenCapture {
 public:
  // An area of the desktop in device pixels (X coordinates of the root
  // window), whatever scale the application draws at.
  struct Area {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;

    bool operator==(const Area&) const = default;
  };

  // Opaque pixels 0xffRRGGBB, rows from the top.
  struct Pixels {
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> argb;
  };

  virtual ~ScreenCapture() = default;

  // Takes this application's showing windows off the screen, so what they
  // covered can repaint before a capture; restoreOwn() puts them back. Calls
  // nest: only the last restoreOwn() puts them back.
  virtual void hideOwn() = 0;
  virtual void restoreOwn() = 0;

  // What the desktop shows in `area` now, as pixels or as PNG data. Nothing
  // when the area is empty, lies off the desktop or cannot be read.
  virtual std::optional<Pixels> pixels(const Area& area) = 0;
  virtual std::optional<Bytes> capture(const Area& area) = 0;
};

}  // namespace vd
