#include "core/store/ClipStore.h"

namespace vd {

std::vector<ClipRecord> ClipStore::page(const std::optional<PageMark>& after, int limit) {
  if (limit <= 0) return {};
  // Keyed on the last row seen rather than an offset, so each page costs
  // the same however deep into the history it lies, and a row written in
  // between shifts nothing.
  if (!after) return readRows("ORDER BY c.created DESC, c.id DESC", {}, limit);
  return readRows("WHERE (c.created, c.id) < (?, ?) ORDER BY c.created DESC, c.id DESC",
                  {Arg::real(after->created), Arg::integer(after->id)}, limit);
}

}  // namespace vd
