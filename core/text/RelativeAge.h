#pragma once

#include <string>

#include "core/model/Date.h"

namespace vd {

// How long ago `then` was, as the clip list shows it: "now" under 45 s (or
// in the future), then whole minutes ("5m", at least 1), hours ("3h") and
// days ("12d"), with no unit beyond days ("400d").
std::string relativeAge(Date then, Date now);

}  // namespace vd
