#pragma once

#include <optional>
#include <string>
#include <vector>

#include "app/actions/ToolsEntry.h"

// The Tools menu of the preview: a submenu per transform group, then with
// AI on a divider and "AI actions". Built afresh each time the menu opens;
// what it shows decides nothing at run time.
namespace vd::ToolsMenu {

// The translation targets, in menu order.
const std::vector<std::string>& languages();

// The whole menu. `aiEnabled` false: the transform groups alone. Otherwise
// "AI actions" holds `blockReason` as a lone inactive line when there is
// one, else the actions.
std::vector<ToolsEntry> content(bool aiEnabled, const std::optional<std::string>& blockReason);

// The AI entry of that key with its arguments ("summarise", "fix",
// "rewrite:formal", "translate:German", "custom", "suggest"), or nothing.
std::optional<ToolsEntry> aiEntry(const std::string& key);

}  // namespace vd::ToolsMenu
