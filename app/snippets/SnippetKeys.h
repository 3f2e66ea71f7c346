#pragma once

#include <cstdint>
#include <string>

#include "core/snippets/SnippetKey.h"

// What a key typed, as the snippet matcher sees it: keys that move the
// cursor or end the line break the word, Tab and Space end it, BackSpace
// takes a character back, any other key adds its text. Keys are named by
// their X11 keysym in the current layout.
namespace vd::SnippetKeys {

SnippetKey keyFor(std::uint32_t keysym, const std::string& text);

}  // namespace vd::SnippetKeys
