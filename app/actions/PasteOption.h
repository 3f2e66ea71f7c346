#pragma once

#include <string>

#include "app/paste/PasteMode.h"

namespace vd {

// One way to paste a clip: the chip's title and what Paste then writes.
struct PasteOption {
  std::string title;
  PasteMode mode = PasteMode::normal();

  bool operator==(const PasteOption&) const = default;
};

}  // namespace vd
