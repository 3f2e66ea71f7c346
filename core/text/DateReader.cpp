#include "core/text/DateReader.h"

#include <cstdlib>
#include <map>
#include <memory>
#include <vector>

#include <unicode/datefmt.h>
#include <unicode/smpdtfmt.h>

#include "core/text/Regex.h"

namespace vd::DateReader {
namespace {

using Formats = std::vector<std::unique_ptr<icu::DateFormat>>;

void addStyles(Formats& out, const icu::Locale& locale) {
  const icu::DateFormat::EStyle styles[] = {icu::DateFormat::kFull, icu::DateFormat::kLong,
                                            icu::DateFormat::kMedium, icu::DateFormat::kShort};
  for (auto date : styles) {
    for (auto time : {icu::DateFormat::kNone, icu::DateFormat::kShort}) {
      std::unique_ptr<icu::DateFormat> f(icu::DateFormat::createDateTimeInstance(date, time, locale));
      if (!f) continue;
      f->setLenient(false);
      out.push_back(std::move(f));
    }
  }
}

// Formats are not safe to share between threads, so each thread keeps its
// own, per locale.
const Formats& formatsFor(const std::string& locale) {
  thread_local std::map<std::string, Formats> cache;
  auto it = cache.find(locale);
  if (it != cache.end()) return it->second;
  Formats f;
  addStyles(f, icu::Locale("en_US"));
  if (locale != "en_US") addStyles(f, icu::Locale(locale.c_str()));
  return cache.emplace(locale, std::move(f)).first->second;
}

const Regex& isoDate() {
  static const Regex r(
      "^\\d{4}-(0[1-9]|1[0-2])-(0[1-9]|[12]\\d|3[01])"
      "([T ]([01]\\d|2[0-3]):[0-5]\\d(:[0-5]\\d(\\.\\d{1,9})?)?(Z|[+-]([01]\\d|2[0-3]):?[0-5]\\d)?)?$");
  return r;
}

std::string localeName(const char* value) {
  std::string_view v(value);
  v = v.substr(0, std::min(v.find('.'), v.find('@')));
  return std::string(v);
}

}  // namespace

std::string defaultLocale() {
  for (const char* name : {"LC_ALL", "LC_TIME", "LANG"}) {
    const char* value = std::getenv(name);
    if (value != nullptr && *value != '\0') {
      const std::string l = localeName(value);
      return l.empty() || l == "C" || l == "POSIX" ? "en_US" : l;
    }
  }
  return "en_US";
}

bool isWholeDate(std::string_view text, const std::string& locale) {
  const icu::UnicodeString wide = utf16(text);
  if (wide.isEmpty()) return false;
  if (isoDate().matchesWhole(wide)) return true;
  for (const auto& f : formatsFor(locale)) {
    icu::ParsePosition pos(0);
    f->parse(wide, pos);
    if (pos.getErrorIndex() < 0 && pos.getIndex() == wide.length()) return true;
  }
  return false;
}

}  // namespace vd::DateReader
