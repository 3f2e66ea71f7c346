#pragma once

#include <array>
#include <optional>
#include <string_view>

namespace vd {

// What an AI action does with a clip's text. The raw value is the action's
// stable name; the declaration order is the menus' order.
enum class AIAction { summarise, translate, fix, rewrite, custom };

inline constexpr std::array<AIAction, 5> allAIActions = {
    AIAction::summarise, AIAction::translate, AIAction::fix, AIAction::rewrite, AIAction::custom};

inline constexpr std::string_view rawValue(AIAction a) {
  constexpr std::array<std::string_view, 5> names = {"summarise", "translate", "fix", "rewrite",
                                                     "custom"};
  return names[static_cast<std::size_t>(a)];
}

// Exactly one of the raw values, case-sensitively.
inline constexpr std::optional<AIAction> aiActionFrom(std::string_view raw) {
  for (AIAction a : allAIActions) {
    if (rawValue(a) == raw) return a;
  }
  return std::nullopt;
}

}  // namespace vd
