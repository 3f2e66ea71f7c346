#pragma once

#include <string>
#include <string_view>

// The tags that wrap clips in a prompt ("<clip>", "</clip>", "<clips>",
// "</clips>"), in every form a model could read as one: any case, blanks
// and line breaks around the name and the slash. A clip that holds one is
// neutralised by writing its "<" as the full-width "＜" (U+FF1C); a reply that
// echoes the clip gets the tags back. Texts must be valid UTF-8.
namespace vd::DelimiterTags {

inline constexpr std::string_view fullWidthLess = "\xEF\xBC\x9C";

std::string neutralised(std::string_view text);

// Every neutralised tag in the reply given back its "<" unless the original
// held a full-width tag itself, when nothing tells the two apart.
std::string restored(std::string_view reply, std::string_view original);

}  // namespace vd::DelimiterTags
