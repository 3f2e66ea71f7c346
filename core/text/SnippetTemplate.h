#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include <unicode/calendar.h>
#include <unicode/locid.h>

#include "core/model/Date.h"

// Expands the placeholders of a snippet body: {date}, {time}, {clipboard},
// {cursor} and {date:+3d} style offsets, each also written in double braces.
// Everything it depends on (the moment, the clipboard text, locale and
// calendar) comes in as arguments, so a render is repeatable.
namespace vd::SnippetTemplate {

struct Result {
  std::string text;
  // Characters between the first {cursor} and the end; 0 without one.
  std::int64_t caretFromEnd = 0;

  bool operator==(const Result&) const = default;
};

// Dates use the medium date style, times the short time style, both in the
// locale's conventions for the calendar's system and the calendar's time
// zone (the user's calendar carries the user's zone). A body that is not
// valid UTF-8 is read with replacement characters.
Result render(std::string_view body, Date now, std::string_view clipboard, const icu::Locale& locale,
              const icu::Calendar& calendar);

// The moment an offset such as "+3d", "-1w" or "+12m" (days, weeks, calendar
// months) lies from `from`, or nothing when the text is not an offset or the
// calendar has no such date.
std::optional<Date> offset(std::string_view offsetText, Date from, const icu::Calendar& calendar);

}  // namespace vd::SnippetTemplate
