#pragma once

#include <functional>
#include <optional>
#include <string_view>
#include <vector>

#include "core/model/ClipRecord.h"
#include "core/model/Date.h"

namespace vd {

class ClipStore;

// The history search a question is answered from: the clips matching the
// query (empty matches every clip) created at or after `since` when given,
// newest first. It blocks and never fails: a failed search finds nothing.
using AskSearch = std::function<std::vector<ClipRecord>(std::string_view query, std::optional<Date> since)>;

// The store's own search behind that contract, at most `limit` clips.
// The store quotes every term and binds every pattern, so the query text
// cannot change the statement's form.
AskSearch storeSearch(ClipStore& store, int limit = 60);

}  // namespace vd
