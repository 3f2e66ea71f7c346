#pragma once

#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "core/policy/LinkCleaning.h"

// Takes tracking parameters out of a copied web link. Everything that is
// kept stays byte for byte as copied: the order of the other parameters,
// their encoding, the fragment.
namespace vd::LinkCleaner {

// Parameter names removed when their lower-cased name is one of these.
const std::set<std::string, std::less<>>& exact();
// Or begins with one of these.
const std::vector<std::string>& prefixes();

// Nothing when the text is no http or https link, or has nothing to remove.
std::optional<LinkCleaning> clean(std::string_view text);

}  // namespace vd::LinkCleaner
