#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <set>
#include <vector>

#include "core/model/ClipRecord.h"

namespace vd {

// What a click on a clip row does to the selection and the multi-selection.
namespace ClipSelection {

struct State {
  std::optional<std::int64_t> selection;
  std::set<std::int64_t> multi;
  bool operator==(const State&) const = default;
};

// The click on the row at `position` in `clips`, with the modifiers the
// click carried. Ctrl toggles the clip in the multi-selection (a first one
// takes the selected clip along); Shift without Ctrl selects the range from
// the selected clip to this one; a plain click clears the multi-selection.
// The clicked clip always becomes the selection.
State tap(const std::vector<ClipRecord>& clips, const State& before, std::size_t position, bool ctrl,
          bool shift);

}  // namespace ClipSelection
}  // namespace vd
