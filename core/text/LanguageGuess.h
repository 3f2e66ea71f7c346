#pragma once

#include <optional>
#include <string>
#include <string_view>

// The language a text is written in, when one clearly dominates.
namespace vd::LanguageGuess {

// The English name of the language in lower case ("english", "german"),
// when the detector calls its guess reliable and gives that language more
// than 60 % of the text; otherwise nothing. The text must be valid UTF-8.
std::optional<std::string> dominant(std::string_view text);

// The same guess as the detector's language code ("en", "de", "zh-Hant").
std::optional<std::string> dominantCode(std::string_view text);

}  // namespace vd::LanguageGuess
