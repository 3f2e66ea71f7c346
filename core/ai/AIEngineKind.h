#pragma once

#include <array>
#include <optional>
#include <string_view>

namespace vd {

// The kind of engine behind an AIBackend. The stored text is what the AI
// preferences keep; the declaration order is the engine picker's.
enum class AIEngineKind { apple, local, cloud };

inline constexpr std::array<AIEngineKind, 3> allEngineKinds = {AIEngineKind::apple, AIEngineKind::local,
                                                               AIEngineKind::cloud};

// "apple", "local" or "cloud": the stored text, also the kind's identity.
// "apple" keeps its text so that stored preferences stay readable, although
// this system has no language model of its own to offer under it.
std::string_view id(AIEngineKind kind);

// What the user is shown.
std::string_view label(AIEngineKind kind);

// Exactly one of the three stored texts, case-sensitively; anything else is
// no kind.
std::optional<AIEngineKind> engineKindFrom(std::string_view text);

}  // namespace vd
