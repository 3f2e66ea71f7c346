#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/ScreenCapture.h"

namespace vd {

// Screen capture for tests: gives the set answers and writes down what was
// asked, hides and restores included, in order.
class FakeScreenCapture final : public ScreenCapture {
 public:
  std::optional<Bytes> png = Bytes{0x89, 'P', 'N', 'G'};
  // Pixels for any area: its size, filled with `colour`; none when unset.
  std::optional<std::uint32_t> colour = 0xff808080u;
  std::vector<std::string> calls;
  std::vector<Area> captured;
  int hiddenDepth = 0;

  void hideOwn() override {
    ++hiddenDepth;
    calls.push_back("hide");
  }
  void restoreOwn() override {
    --hiddenDepth;
    calls.push_back("restore");
  }
  std::optional<Pixels> pixels(const Area& area) override {
    if (!colour || area.width <= 0 || area.height <= 0) return std::nullopt;
    return Pixels{area.width, area.height,
                  std::vector<std::uint32_t>(std::size_t(area.width) * std::size_t(area.height), *colour)};
  }
  std::optional<Bytes> capture(const Area& area) override {
    calls.push_back("capture");
    captured.push_back(area);
    return png;
  }
};

}  // namespace vd
