#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "core/model/Date.h"
#include "core/settings/SettingsValue.h"

// How a stored preference is read. Each rule takes the stored value (null
// when the key is absent); a value of the wrong kind reads as the fallback,
// never as an error.
namespace vd::SettingsRules {

// A: a Boolean, or a number that is exactly 0 or 1.
bool strictBool(const SettingsValue* v, bool fallback);
// B: absent is false, a number is true when not zero, a text is true when
// it starts (after blanks, a sign and zeros) with Y, y, T, t or 1-9.
bool looseBool(const SettingsValue* v);
// A stored Boolean counts as the number 0 or 1 wherever a number is read.
//
// C: a number that converts exactly to an integer.
int integer(const SettingsValue* v, int fallback);
// D: a text, or a number as its decimal text.
std::string text(const SettingsValue* v, const std::string& fallback);
// E: a list of texts only.
std::vector<std::string> textList(const SettingsValue* v, const std::vector<std::string>& fallback);
// F: a date, else none.
std::optional<Date> date(const SettingsValue* v);
// G: a table whose every value converts exactly to an integer, else empty.
std::map<std::string, int> integerTable(const SettingsValue* v);
// H: a table of texts only, else none.
std::optional<std::map<std::string, std::string>> textTable(const SettingsValue* v);

}  // namespace vd::SettingsRules
