#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "core/text/TextRange.h"

// Phone numbers in running text, as libphonenumber's matcher finds valid
// ones: national forms of the region, international forms of any.
namespace vd::PhoneFinder {

// The country of the user's locale (LC_ALL, LC_TELEPHONE, LANG), "US" when
// none is named.
std::string defaultRegion();

// The first phone number in the text. The text must be valid UTF-8.
std::optional<TextRange> first(std::string_view text, std::string_view region);

}  // namespace vd::PhoneFinder
