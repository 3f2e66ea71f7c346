#include "core/text/SnippetTemplate.h"

#include <cmath>
#include <limits>
#include <memory>
#include <vector>

#include <unicode/datefmt.h>

#include "core/text/Graphemes.h"
#include "core/text/UnicodeText.h"

namespace vd::SnippetTemplate {
namespace {

constexpr std::size_t kNone = std::numeric_limits<std::size_t>::max();

std::vector<std::size_t> characterStarts(std::string_view text) {
  std::vector<std::size_t> starts;
  Graphemes g(text);
  for (std::size_t pos = 0; pos < text.size(); pos = g.after(pos)) starts.push_back(pos);
  starts.push_back(text.size());
  return starts;
}

std::unique_ptr<icu::DateFormat> formatter(bool date, const icu::Locale& locale, const icu::Calendar& calendar) {
  // The calendar keyword picks the patterns written for that calendar system.
  icu::Locale withCalendar(locale);
  UErrorCode status = U_ZERO_ERROR;
  withCalendar.setKeywordValue("calendar", calendar.getType(), status);
  if (U_FAILURE(status)) withCalendar = locale;
  std::unique_ptr<icu::DateFormat> f(
      date ? icu::DateFormat::createDateInstance(icu::DateFormat::kMedium, withCalendar)
           : icu::DateFormat::createTimeInstance(icu::DateFormat::kShort, withCalendar));
  if (f) f->setCalendar(calendar);
  return f;
}

std::string format(icu::DateFormat* f, Date when) {
  if (f == nullptr) return {};
  icu::UnicodeString s;
  f->format(when * 1000.0, s);
  std::string out;
  s.toUTF8String(out);
  return out;
}

// Base-10 signed 64-bit integer: an optional sign, then ASCII digits only.
std::optional<std::int64_t> parseInteger(std::string_view s) {
  bool negative = false;
  if (!s.empty() && (s[0] == '+' || s[0] == '-')) {
    negative = s[0] == '-';
    s.remove_prefix(1);
  }
  if (s.empty()) return std::nullopt;
  // Accumulated negatively so that the most negative value fits.
  std::int64_t v = 0;
  constexpr std::int64_t kMin = std::numeric_limits<std::int64_t>::min();
  for (char c : s) {
    if (c < '0' || c > '9') return std::nullopt;
    const int d = c - '0';
    if (v < (kMin + d) / 10) return std::nullopt;
    v = v * 10 - d;
  }
  if (!negative) {
    if (v == kMin) return std::nullopt;
    v = -v;
  }
  return v;
}

}  // namespace

std::optional<Date> offset(std::string_view text, Date from, const icu::Calendar& calendar) {
  // Read byte by byte: every valid offset is ASCII, and an ASCII sign, digit
  // or unit letter next to ASCII is a character of its own, so this agrees
  // with reading characters while staying cheap on long invalid names.
  if (text.size() < 3 || (text[0] != '+' && text[0] != '-')) return std::nullopt;
  const std::string_view unit = text.substr(text.size() - 1);
  const std::string_view number = text.substr(1, text.size() - 2);
  std::optional<std::int64_t> n = parseInteger(number);
  if (!n) return std::nullopt;
  if (text[0] == '-') {
    if (*n == std::numeric_limits<std::int64_t>::min()) return std::nullopt;
    *n = -*n;
  }
  UCalendarDateFields field;
  if (unit == "d") {
    field = UCAL_DATE;
  } else if (unit == "w") {
    if (*n > std::numeric_limits<std::int64_t>::max() / 7 || *n < std::numeric_limits<std::int64_t>::min() / 7)
      return std::nullopt;
    *n *= 7;
    field = UCAL_DATE;
  } else if (unit == "m") {
    field = UCAL_MONTH;
  } else {
    return std::nullopt;
  }
  // No calendar reaches 2^31 days or months away.
  if (*n > std::numeric_limits<std::int32_t>::max() || *n < std::numeric_limits<std::int32_t>::min())
    return std::nullopt;
  std::unique_ptr<icu::Calendar> c(calendar.clone());
  if (!c) return std::nullopt;
  UErrorCode status = U_ZERO_ERROR;
  c->setTime(from * 1000.0, status);
  c->add(field, static_cast<int32_t>(*n), status);
  const UDate ms = c->getTime(status);
  if (U_FAILURE(status)) return std::nullopt;
  // Past the end of its range the calendar pins or wraps instead of
  // failing, so a result that lies nowhere near the asked distance is no date.
  // A calendar day may be a day longer or shorter across a zone change; a
  // month of any calendar system lasts between 5 and 31 days and averages
  // more than 27 over a year.
  const double days = (ms - from * 1000.0) / 86400000.0;
  const double k = static_cast<double>(*n);
  const bool plausible = field == UCAL_DATE ? std::fabs(days - k) <= 2.0
                                            : std::fabs(days) >= std::fabs(k) * 27.0 - 31.0 &&
                                                  std::fabs(days) <= std::fabs(k) * 31.0 + 31.0 &&
                                                  (k == 0 || (days > 0) == (k > 0));
  if (!plausible) return std::nullopt;
  return ms / 1000.0;
}

Result render(std::string_view bodyText, Date now, std::string_view clipboardText, const icu::Locale& locale,
              const icu::Calendar& calendar) {
  const std::string body = UnicodeText::repaired(bodyText);
  const std::string clipboard = UnicodeText::repaired(clipboardText);
  const std::unique_ptr<icu::DateFormat> dateFormat = formatter(true, locale, calendar);
  const std::unique_ptr<icu::DateFormat> timeFormat = formatter(false, locale, calendar);

  const std::vector<std::size_t> starts = characterStarts(body);
  const std::size_t count = starts.size() - 1;
  auto ch = [&](std::size_t k) {
    return std::string_view(body).substr(starts[k], starts[k + 1] - starts[k]);
  };
  auto isChar = [&](std::size_t k, char c) { return k < count && starts[k + 1] - starts[k] == 1 && body[starts[k]] == c; };

  // The first closing token at or after a name start. Name starts only grow
  // during the walk, so each finder remembers its last answer and the whole
  // render stays linear even for a body full of unclosed braces.
  struct Finder {
    std::size_t from = 0;
    std::size_t found = kNone;
  };
  Finder single, twin;
  auto find = [&](Finder& f, std::size_t from, bool doubled) {
    if (f.found != kNone && from >= f.from && from <= f.found) return f.found;
    if (f.found == count && from >= f.from) return count;
    f.from = from;
    for (std::size_t k = from; k < count; ++k) {
      if (isChar(k, '}') && (!doubled || isChar(k + 1, '}'))) return f.found = k;
    }
    return f.found = count;
  };

  std::string out;
  out.reserve(body.size());
  std::int64_t caretMark = -1;
  std::size_t k = 0;
  while (k < count) {
    if (!isChar(k, '{')) {
      out.append(ch(k));
      ++k;
      continue;
    }
    const bool doubled = isChar(k + 1, '{');
    const std::size_t nameStart = k + (doubled ? 2 : 1);
    const std::size_t close = find(doubled ? twin : single, nameStart, doubled);
    bool resolved = false;
    // A name holding a line feed can never resolve below, so it needs no
    // test of its own.
    if (close < count && close > nameStart) {
      const std::string_view name =
          std::string_view(body).substr(starts[nameStart], starts[close] - starts[nameStart]);
      resolved = true;
      if (name == "date") {
        out += format(dateFormat.get(), now);
      } else if (name == "time") {
        out += format(timeFormat.get(), now);
      } else if (name == "clipboard") {
        out += clipboard;
      } else if (name == "cursor") {
        if (caretMark < 0) caretMark = static_cast<std::int64_t>(UnicodeText::characterCount(out));
      } else if (name.substr(0, 5) == "date:") {
        const std::optional<Date> when = offset(name.substr(5), now, calendar);
        if (when) {
          out += format(dateFormat.get(), *when);
        } else {
          resolved = false;
        }
      } else {
        resolved = false;
      }
    }
    if (resolved) {
      k = close + (doubled ? 2 : 1);
    } else {
      out.push_back('{');
      ++k;
    }
  }
  Result r;
  if (caretMark >= 0) r.caretFromEnd = static_cast<std::int64_t>(UnicodeText::characterCount(out)) - caretMark;
  r.text = std::move(out);
  return r;
}

}  // namespace vd::SnippetTemplate
