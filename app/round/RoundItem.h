#pragma once

#include <optional>
#include <string>

#include "core/model/ClipRecord.h"
#include "core/model/Snippet.h"

namespace vd {

// One chip of the round menu. `id` is its slot, 0 at the top of the ring and
// clockwise from there, so a ring sector's number is the id of the chip
// drawn in it. Exactly one of `clip` and `snippet` is set.
struct RoundItem {
  int id = 0;
  std::string title;
  std::string meta;
  std::string symbol;
  // A system tint's name ("pink", "red" ...) or a colour as "#rrggbb".
  std::string tint;
  std::optional<ClipRecord> clip;
  std::optional<Snippet> snippet;

  bool operator==(const RoundItem&) const = default;
};

}  // namespace vd
