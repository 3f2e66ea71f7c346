#pragma once

#include <optional>
#include <string_view>

#include "core/text/TextRange.h"

// Postal addresses in running text, by rules: a street line (a house
// number and a street name whose type word is one of a fixed table, in
// English, German, French, Spanish or Italian order), optionally followed
// on the same line or the next two by a postcode and town or a PO box.
namespace vd::AddressFinder {

// The first address in the text. The text must be valid UTF-8.
std::optional<TextRange> first(std::string_view text);

}  // namespace vd::AddressFinder
