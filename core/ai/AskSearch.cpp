#include "core/ai/AskSearch.h"

#include <algorithm>

#include "core/model/ClipFilter.h"
#include "core/store/ClipStore.h"

namespace vd {

AskSearch storeSearch(ClipStore& store, int limit) {
  return [&store, limit](std::string_view query, std::optional<Date> since) {
    std::vector<ClipRecord> found;
    try {
      found = store.search(query, ClipFilter{}, limit);
    } catch (const std::exception&) {
      return std::vector<ClipRecord>{};
    }
    // Newest first, so the newest matches within the range are among the
    // newest matches overall.
    if (since) {
      std::erase_if(found, [&](const ClipRecord& c) { return c.created < *since; });
    }
    return found;
  };
}

}  // namespace vd
