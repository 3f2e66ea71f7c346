#pragma once

#include <array>
#include <string_view>

namespace vd {

// Which JSON object a structured request must return.
enum class AIStructured {
  label,   // a title and tags for one clip
  plan,    // a search plan for a question about the history
  answer,  // the number of the clip that answers a question, and the answer
};

inline constexpr std::array<AIStructured, 3> allStructured = {AIStructured::label, AIStructured::plan,
                                                              AIStructured::answer};

// "clip_label", "search_plan" or "clip_answer".
std::string_view schemaName(AIStructured s);

// The JSON Schema text, one line, stored byte for byte as the providers
// have always been sent it (before stripping, see JSONSchemaTools).
std::string_view schema(AIStructured s);

}  // namespace vd
