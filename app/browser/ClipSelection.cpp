#include "app/browser/ClipSelection.h"

#include <algorithm>

namespace vd::ClipSelection {

State tap(const std::vector<ClipRecord>& clips, const State& before, std::size_t position, bool ctrl,
          bool shift) {
  State after = before;
  if (position >= clips.size()) return after;
  const std::int64_t id = clips[position].id;
  if (ctrl) {
    if (after.multi.count(id)) {
      after.multi.erase(id);
    } else {
      after.multi.insert(id);
      if (before.selection) after.multi.insert(*before.selection);
    }
  } else if (shift) {
    after.multi.clear();
    if (before.selection) {
      auto anchor = std::find_if(clips.begin(), clips.end(),
                                 [&](const ClipRecord& c) { return c.id == *before.selection; });
      if (anchor != clips.end()) {
        std::size_t from = std::size_t(anchor - clips.begin()), to = position;
        if (from > to) std::swap(from, to);
        for (std::size_t i = from; i <= to; ++i) after.multi.insert(clips[i].id);
      }
    }
  } else {
    after.multi.clear();
  }
  after.selection = id;
  return after;
}

}  // namespace vd::ClipSelection
