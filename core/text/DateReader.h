#pragma once

#include <string>
#include <string_view>

// Whether a whole text is one date: the date forms of English and of the
// user's locale, full to short, with or without a short time, and the ISO
// 8601 forms. Relative words ("tomorrow") and bare times are no dates.
namespace vd::DateReader {

// The user's locale for dates (LC_ALL, LC_TIME, LANG), "en_US" when none.
std::string defaultLocale();

bool isWholeDate(std::string_view text, const std::string& locale);

}  // namespace vd::DateReader
