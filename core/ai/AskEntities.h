#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace vd {
class Regex;
}

// The value a question asks for, found in a clip's text. Only the first
// match of the kind's finder is looked at. Pure; usable from any thread.
namespace vd::AskEntities {

// Seventeen upper-case letters or digits without I, O and Q.
const Regex& vin();
// A country code, two check digits and 2 to 7 groups of 4, an optional
// short last group.
const Regex& iban();
// A run of two or more digits, or a digit group with separators that
// touches no letter or digit.
const Regex& number();

// The first value of the kind ("phone", "link", "address", "email", "vin",
// "iban", "number") in the text, trimmed; nothing for any other kind, no
// match, or a first link that is an e-mail link.
std::optional<std::string> extract(std::string_view kind, std::string_view text);

}  // namespace vd::AskEntities
