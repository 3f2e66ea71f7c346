#include "core/text/Plural.h"

namespace vd {

std::string plural(long long count, std::string_view word, std::optional<std::string_view> pluralForm) {
  std::string out = std::to_string(count);
  out += ' ';
  if (count == 1) {
    out += word;
  } else if (pluralForm) {
    out += *pluralForm;
  } else {
    out += word;
    out += 's';
  }
  return out;
}

}  // namespace vd
