#pragma once

#include <optional>
#include <string>

#include "core/model/Bytes.h"

namespace vd {

// What recognition found in an image: its text lines joined by "\n", and
// the payload of the first QR code when there is one.
struct Recognition {
  std::string text;
  std::optional<std::string> qr;

  bool operator==(const Recognition&) const = default;
};

// Text and QR-code recognition. recognise() blocks; callers run it off the
// main thread. It may be called from several threads at once.
class Recognizer {
 public:
  virtual ~Recognizer() = default;

  // Never fails: an image that cannot be read, or holds nothing, gives an
  // empty text and no QR code.
  virtual Recognition recognise(const Bytes& image) = 0;
};

}  // namespace vd
