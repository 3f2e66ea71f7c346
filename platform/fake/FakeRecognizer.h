#pragma once

#include <atomic>

#include "platform/Recognizer.h"

namespace vd {

// Recognition for tests: gives the set answer for any image.
class FakeRecognizer final : public Recognizer {
 public:
  Recognition answer;
  std::atomic<int> calls{0};

  Recognition recognise(const Bytes&) override {
    ++calls;
    return answer;
  }
};

}  // namespace vd
