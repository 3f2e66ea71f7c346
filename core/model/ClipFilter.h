#pragma once

#include <cstdint>
#include <optional>
#include <set>
#include <string>

#include "core/model/ClipKind.h"

namespace vd {

// Which clips a search returns. The default filter selects everything; the
// model compares against it to know whether any filter is set.
struct ClipFilter {
  std::set<ClipKind> kinds;  // empty: every kind
  std::optional<std::string> app;
  bool pinnedOnly = false;
  std::optional<std::int64_t> boardID;
  std::optional<std::string> tag;

  bool operator==(const ClipFilter&) const = default;
};

}  // namespace vd
