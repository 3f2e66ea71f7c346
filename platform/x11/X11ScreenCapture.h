#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "platform/ScreenCapture.h"

namespace vd {

// Screen capture on Qt's own X connection: the root window's pixels read
// with GetImage, which is what the screen shows without a compositor. Our
// floating windows (the panel, the pop-up, the overlays: all outside the
// window manager) are left out by unmapping them at the X level, behind
// Qt's back, so nothing in the application sees them hidden; a window of
// ours that holds the keyboard keeps it through the capture. Managed
// windows of ours stay in the picture. Needs a QGuiApplication on xcb;
// main thread only.
class X11ScreenCapture final : public ScreenCapture {
 public:
  // `keyboardHolder` names the window of ours holding the keyboard grab, 0
  // for none; absent means none.
  explicit X11ScreenCapture(std::function<std::uint32_t()> keyboardHolder = {});

  void hideOwn() override;
  void restoreOwn() override;
  std::optional<Pixels> pixels(const Area& area) override;
  std::optional<Bytes> capture(const Area& area) override;

 private:
  std::function<std::uint32_t()> keyboardHolder_;
  int depth_ = 0;
  std::vector<std::uint32_t> hidden_;
  std::uint32_t parkedFrom_ = 0;
};

}  // namespace vd
