#pragma once
#include "platform/Trust.h"

namespace vd {

// Trust for tests: both answers are set by hand.
class FakeTrust final : public Trust {
 public:
  bool accessibility() override { return trusted; }
  bool pasteboardAllowed() override { return pasteboard; }

  bool trusted = true;
  bool pasteboard = true;
};

}  // namespace vd
