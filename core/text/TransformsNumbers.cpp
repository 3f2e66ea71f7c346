#include <algorithm>
#include <clocale>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>

#include <locale.h>
#include <openssl/rand.h>

#include "core/crypto/Hashing.h"
#include "core/policy/TextSniffer.h"
#include "core/text/Graphemes.h"
#include "core/text/TransformFunctions.h"
#include "core/text/UnicodeText.h"

namespace vd::TransformFunctions {
namespace {

using namespace UnicodeText;

// 0001-01-01T00:00:00Z and 9999-12-31T23:59:59Z: the years a four-digit
// date-time can show.
constexpr double kFirstSecond = -62135596800.0;
constexpr double kLastSecond = 253402300799.0;

// Days since 1970-01-01 of a proleptic Gregorian date, and back.
std::int64_t daysFromCivil(std::int64_t y, unsigned m, unsigned d) {
  y -= m <= 2;
  const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
  const auto yoe = static_cast<unsigned>(y - era * 400);
  const unsigned doy = (153 * (m > 2 ? m - 3 : m + 9) + 2) / 5 + d - 1;
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + static_cast<std::int64_t>(doe) - 719468;
}

void civilFromDays(std::int64_t z, std::int64_t& y, unsigned& m, unsigned& d) {
  z += 719468;
  const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const auto doe = static_cast<unsigned>(z - era * 146097);
  const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const unsigned mp = (5 * doy + 2) / 153;
  d = doy - (153 * mp + 2) / 5 + 1;
  m = mp < 10 ? mp + 3 : mp - 9;
  y = static_cast<std::int64_t>(yoe) + era * 400 + (m <= 2);
}

bool isLeap(std::int64_t y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

unsigned daysInMonth(std::int64_t y, unsigned m) {
  static constexpr unsigned days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return m == 2 && isLeap(y) ? 29 : days[m - 1];
}

// Fixed-width decimal field; false unless all `width` characters are digits.
bool field(std::string_view s, std::size_t at, std::size_t width, unsigned& out) {
  if (at + width > s.size()) return false;
  out = 0;
  for (std::size_t i = at; i < at + width; ++i) {
    if (s[i] < '0' || s[i] > '9') return false;
    out = out * 10 + static_cast<unsigned>(s[i] - '0');
  }
  return true;
}

int digitValue(char c, int radix) {
  int d = -1;
  if (c >= '0' && c <= '9') d = c - '0';
  else if (c >= 'a' && c <= 'z') d = c - 'a' + 10;
  else if (c >= 'A' && c <= 'Z') d = c - 'A' + 10;
  return d < radix ? d : -1;
}

// Optional sign, at least one digit, nothing else; a minus only for zero.
std::optional<std::uint64_t> parseUnsigned(std::string_view s, int radix) {
  bool negative = false;
  if (!s.empty() && (s[0] == '+' || s[0] == '-')) {
    negative = s[0] == '-';
    s.remove_prefix(1);
  }
  if (s.empty()) return std::nullopt;
  std::uint64_t value = 0;
  const auto max = std::numeric_limits<std::uint64_t>::max();
  for (char c : s) {
    const int d = digitValue(c, radix);
    if (d < 0) return std::nullopt;
    if (value > (max - static_cast<std::uint64_t>(d)) / static_cast<std::uint64_t>(radix)) return std::nullopt;
    value = value * static_cast<std::uint64_t>(radix) + static_cast<std::uint64_t>(d);
  }
  if (negative && value != 0) return std::nullopt;
  return value;
}

std::string inRadix(std::uint64_t v, int radix) {
  static constexpr char digits[] = "0123456789abcdef";
  if (v == 0) return "0";
  std::string out;
  for (; v > 0; v /= static_cast<std::uint64_t>(radix)) out.push_back(digits[v % static_cast<std::uint64_t>(radix)]);
  return std::string(out.rbegin(), out.rend());
}

std::optional<std::uint64_t> decimalInput(std::string_view text) {
  const std::string_view t = UnicodeText::trim(text, isSpaceOrTab);
  if (t.empty()) return std::nullopt;
  return parseUnsigned(t, 10);
}

locale_t cLocale() {
  static const locale_t c = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
  return c;
}

bool isCSpace(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

}  // namespace

Result sha256(std::string_view text) { return Hashing::sha256Hex(text); }
Result sha1(std::string_view text) { return Hashing::sha1Hex(text); }
Result md5(std::string_view text) { return Hashing::md5Hex(text); }

Result uuid(std::string_view) {
  unsigned char b[16];
  // Without the secure source there is no identifier to give; never a weak one.
  if (RAND_bytes(b, sizeof b) != 1) return std::nullopt;
  b[6] = static_cast<unsigned char>((b[6] & 0x0F) | 0x40);  // version 4
  b[8] = static_cast<unsigned char>((b[8] & 0x3F) | 0x80);  // RFC 4122 variant
  const std::string h = Hashing::hex(b, sizeof b);
  return h.substr(0, 8) + "-" + h.substr(8, 4) + "-" + h.substr(12, 4) + "-" + h.substr(16, 4) + "-" +
         h.substr(20);
}

Result epoch(std::string_view text) {
  const std::string t(UnicodeText::trim(text, isSpaceOrTab));
  if (t.empty() || isCSpace(t[0]) || cLocale() == static_cast<locale_t>(nullptr)) return std::nullopt;
  char* end = nullptr;
  double v = strtod_l(t.c_str(), &end, cLocale());
  if (end != t.c_str() + t.size()) return std::nullopt;
  if (v > 100000000000.0) v /= 1000.0;
  if (!std::isfinite(v)) return std::nullopt;
  v = std::floor(v);
  if (v < kFirstSecond || v > kLastSecond) return std::nullopt;
  const auto seconds = static_cast<std::int64_t>(v);
  std::int64_t days = seconds / 86400;
  std::int64_t rest = seconds % 86400;
  if (rest < 0) {
    rest += 86400;
    --days;
  }
  std::int64_t y;
  unsigned m, d;
  civilFromDays(days, y, m, d);
  char buf[32];
  std::snprintf(buf, sizeof buf, "%04d-%02u-%02uT%02d:%02d:%02dZ", static_cast<int>(y), m, d,
                static_cast<int>(rest / 3600), static_cast<int>(rest / 60 % 60), static_cast<int>(rest % 60));
  return std::string(buf);
}

Result toEpoch(std::string_view text) {
  const std::string_view s = UnicodeText::trim(text, isSpaceOrTab);
  // yyyy-MM-ddTHH:mm:ss then Z or ±hh:mm.
  unsigned year, month, day, hour, minute, second;
  if (s.size() < 20 || !field(s, 0, 4, year) || s[4] != '-' || !field(s, 5, 2, month) || s[7] != '-' ||
      !field(s, 8, 2, day) || s[10] != 'T' || !field(s, 11, 2, hour) || s[13] != ':' ||
      !field(s, 14, 2, minute) || s[16] != ':' || !field(s, 17, 2, second))
    return std::nullopt;
  if (month < 1 || month > 12 || day < 1 || day > daysInMonth(year, month) || hour > 23 || minute > 59 ||
      second > 59)
    return std::nullopt;
  std::int64_t offset = 0;
  const std::string_view zone = s.substr(19);
  if (zone != "Z") {
    unsigned oh, om;
    if (zone.size() != 6 || (zone[0] != '+' && zone[0] != '-') || !field(zone, 1, 2, oh) || zone[3] != ':' ||
        !field(zone, 4, 2, om) || oh > 23 || om > 59)
      return std::nullopt;
    offset = (zone[0] == '-' ? -1 : 1) * static_cast<std::int64_t>(oh * 3600 + om * 60);
  }
  const std::int64_t seconds = daysFromCivil(year, month, day) * 86400 + hour * 3600 + minute * 60 + second - offset;
  return std::to_string(seconds);
}

Result hexToDecimal(std::string_view text) {
  // Every "0x" goes, left to right, in one pass.
  const std::string_view t = UnicodeText::trim(text, isSpaceOrTab);
  std::string s;
  s.reserve(t.size());
  for (std::size_t i = 0; i < t.size(); ++i) {
    if (t[i] == '0' && i + 1 < t.size() && t[i + 1] == 'x') {
      ++i;
      continue;
    }
    s.push_back(t[i]);
  }
  if (s.empty()) return std::nullopt;
  const auto v = parseUnsigned(s, 16);
  if (!v) return std::nullopt;
  return std::to_string(*v);
}

Result decimalToHex(std::string_view text) {
  const auto v = decimalInput(text);
  if (!v) return std::nullopt;
  return "0x" + inRadix(*v, 16);
}

Result binary(std::string_view text) {
  const auto v = decimalInput(text);
  if (!v) return std::nullopt;
  return inRadix(*v, 2);
}

Result count(std::string_view text) {
  std::size_t words = 0, lines = 1, characters = 0;
  bool inWord = false;
  Graphemes g(text);
  for (std::size_t pos = 0; pos < text.size();) {
    const std::size_t next = g.after(pos);
    const std::string_view ch = text.substr(pos, next - pos);
    ++characters;
    lines += static_cast<std::size_t>(std::count(ch.begin(), ch.end(), '\n'));
    const bool separator = allOf(ch, isWhiteOrLineBreak);
    if (!separator && !inWord) ++words;
    inWord = !separator;
    pos = next;
  }
  return std::to_string(words) + " words, " + std::to_string(lines) + " lines, " + std::to_string(characters) +
         " characters";
}

Result rgb(std::string_view text) {
  // Three- and eight-digit colours have no plain rgb() spelling.
  const std::optional<std::string> hex = TextSniffer::colorHex(text);
  if (!hex || hex->size() != 7) return std::nullopt;
  std::uint32_t v = 0;
  for (std::size_t i = 1; i < 7; ++i) v = v * 16 + static_cast<std::uint32_t>(digitValue((*hex)[i], 16));
  return "rgb(" + std::to_string(v >> 16) + ", " + std::to_string((v >> 8) & 0xFF) + ", " +
         std::to_string(v & 0xFF) + ")";
}

}  // namespace vd::TransformFunctions
