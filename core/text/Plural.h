#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace vd {

// A count with its noun: "1 clip", "0 clips", "2 people" when the plural
// form is given. Only exactly 1 is singular; negative counts take the plural.
std::string plural(long long count, std::string_view word, std::optional<std::string_view> pluralForm = std::nullopt);

}  // namespace vd
