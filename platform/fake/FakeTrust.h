#pragma once
#include "platform/Trust.h"

namespace vd {

// Trust for tests: the answers are set by hand.
class FakeTrust final : public Trust {
 public:
  bool accessibility() override { return trusted; }
  bool pasteboardAllowed() override { return pasteboard; }
  bool screenCaptureAllowed() override { return screen; }

  bool trusted = true;
  bool pasteboard = true;
  bool screen = true;
};

}  // namespace vd
