#include "core/text/RelativeAge.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace vd {

std::string relativeAge(Date then, Date now) {
  const double age = std::floor(now - then);
  if (!(age >= 45)) return "now";  // also NaN
  if (age < 3600) return std::to_string(std::max(1LL, static_cast<long long>(age / 60))) + "m";
  if (age < 86400) return std::to_string(static_cast<long long>(age / 3600)) + "h";
  // A date from a damaged row may lie any distance back.
  return std::to_string(static_cast<long long>(std::fmin(age / 86400, 1e15))) + "d";
}

}  // namespace vd
