#pragma once

#include <string_view>
#include <vector>

#include "core/text/LinkMatch.h"

// Finds the links a reader would take for links in running text: scheme
// links ("https://", "ftp://", "file://" and any other scheme with "//"),
// "mailto:" links, bare e-mail addresses, hosts beginning "www." and bare
// host names with a known ending. What masking must catch is mostly the
// bare forms, so they matter as much as the scheme links.
namespace vd::LinkFinder {

using Match = LinkMatch;

// Every link in text order, without overlaps. The text must be valid UTF-8.
std::vector<Match> find(std::string_view text);

}  // namespace vd::LinkFinder
