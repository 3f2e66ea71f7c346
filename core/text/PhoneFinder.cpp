#include "core/text/PhoneFinder.h"

#include <cstdlib>

#include <phonenumbers/phonenumbermatch.h>
#include <phonenumbers/phonenumbermatcher.h>
#include <phonenumbers/phonenumberutil.h>

namespace vd::PhoneFinder {
namespace {

// "de_DE.UTF-8@euro" names the country DE.
std::string countryOf(const char* locale) {
  if (locale == nullptr) return {};
  std::string_view l(locale);
  const std::size_t underscore = l.find('_');
  if (underscore == std::string_view::npos) return {};
  std::string_view c = l.substr(underscore + 1);
  c = c.substr(0, std::min(c.find('.'), c.find('@')));
  if (c.size() != 2) return {};
  std::string out(c);
  for (char& ch : out) {
    if (ch >= 'a' && ch <= 'z') ch = static_cast<char>(ch - 'a' + 'A');
  }
  return out;
}

}  // namespace

std::string defaultRegion() {
  for (const char* name : {"LC_ALL", "LC_TELEPHONE", "LANG"}) {
    const char* value = std::getenv(name);
    if (value != nullptr && *value != '\0') {
      const std::string country = countryOf(value);
      return country.empty() ? "US" : country;
    }
  }
  return "US";
}

std::optional<TextRange> first(std::string_view text, std::string_view region) {
  using i18n::phonenumbers::PhoneNumberMatch;
  using i18n::phonenumbers::PhoneNumberMatcher;
  using i18n::phonenumbers::PhoneNumberUtil;
  // The matcher gives up after this many candidates that are no number, so
  // a long run of digits costs little.
  constexpr int kMaxTries = 64;
  PhoneNumberMatcher matcher(*PhoneNumberUtil::GetInstance(), std::string(text), std::string(region),
                             PhoneNumberMatcher::VALID, kMaxTries);
  if (!matcher.HasNext()) return std::nullopt;
  PhoneNumberMatch match;
  if (!matcher.Next(&match)) return std::nullopt;
  const auto start = static_cast<std::size_t>(match.start());
  return TextRange{start, start + static_cast<std::size_t>(match.length())};
}

}  // namespace vd::PhoneFinder
