#pragma once

#include <string>
#include <vector>

#include "core/ai/AIAction.h"
#include "core/ai/RewriteStyle.h"

namespace vd {

// One line of the Tools menu. A transform names its catalogue id; an AI
// entry carries the arguments its run passes. `key` names the entry for the
// view, which hands it back when the entry is chosen.
struct ToolsEntry {
  enum class Kind { transform, aiAction, customInstruction, suggestLabel, submenu, divider, reason };

  Kind kind = Kind::transform;
  std::string title;
  std::string key;
  AIAction action = AIAction::summarise;
  RewriteStyle style = RewriteStyle::shorter;
  std::string language = "English";
  std::vector<ToolsEntry> entries;  // a submenu's

  bool operator==(const ToolsEntry&) const = default;
};

}  // namespace vd
