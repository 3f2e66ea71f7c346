#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "platform/KeyStroke.h"

// The keystrokes of one expansion: BackSpace over what the user typed, the
// text in runs of at most about 20 UTF-16 units with Return for each line
// break, then Left to the caret mark, or else the word's terminator again.
namespace vd::SnippetTyping {

inline constexpr int kChunkUnits = 20;

std::vector<KeyStroke> strokes(std::size_t deleting, std::string_view text, std::string_view then,
                               std::int64_t caretFromEnd);

}  // namespace vd::SnippetTyping
