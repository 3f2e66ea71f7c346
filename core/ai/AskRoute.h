#pragma once

namespace vd {

// Who answers a question about the history: the rules alone, or a model.
enum class AskRoute { rules, ai };

inline constexpr AskRoute askRoute(bool aiOn, bool engineChosen) {
  return aiOn && engineChosen ? AskRoute::ai : AskRoute::rules;
}

}  // namespace vd
