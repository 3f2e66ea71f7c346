#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include <unicode/gregocal.h>
#include <unicode/timezone.h>

#include "core/text/SnippetTemplate.h"

using namespace vd;
using SnippetTemplate::Result;

namespace {

// 2023-11-14T22:13:20Z, a Tuesday.
constexpr Date kNow = 1700000000;

std::unique_ptr<icu::Calendar> calendarIn(const char* zone, const icu::Locale& locale = icu::Locale("de_DE")) {
  UErrorCode status = U_ZERO_ERROR;
  std::unique_ptr<icu::Calendar> c(
      icu::Calendar::createInstance(icu::TimeZone::createTimeZone(icu::UnicodeString::fromUTF8(zone)), locale, status));
  EXPECT_TRUE(U_SUCCESS(status));
  return c;
}

Result render(std::string_view body, std::string_view clipboard = "CLIP") {
  const auto cal = calendarIn("UTC");
  return SnippetTemplate::render(body, kNow, clipboard, icu::Locale("de_DE"), *cal);
}

}  // namespace

TEST(SnippetTemplate, Placeholders) {
  struct Case {
    std::string body;
    Result expected;
  };
  const std::vector<Case> cases = {
      {"{date}", {"14.11.2023", 0}},
      {"{{date}}", {"14.11.2023", 0}},
      {"{{date}", {"{14.11.2023", 0}},
      {"{date}}", {"14.11.2023}", 0}},
      {"{time}", {"22:13", 0}},
      {"at {clipboard}!", {"at CLIP!", 0}},
      {"{date:+3d}", {"17.11.2023", 0}},
      {"{date:-1w}", {"07.11.2023", 0}},
      {"{date:+12m}", {"14.11.2024", 0}},
      {"{{date:-2d}}", {"12.11.2023", 0}},
      {"{date:+0d}", {"14.11.2023", 0}},
      {"{date:+-1d}", {"13.11.2023", 0}},  // the number keeps a sign of its own
      {"abc{cursor}d", {"abcd", 1}},
      {"a{cursor}b{cursor}cd", {"abcd", 3}},
      {"👍🏽{cursor}e\u0301\r\n", {"👍🏽e\u0301\r\n", 2}},  // counted in characters
      {"{{cursor}}x", {"x", 1}},
      {"no placeholders {here", {"no placeholders {here", 0}},
      {"", {"", 0}},
      // Not placeholders: stay as typed.
      {"{date:3d}", {"{date:3d}", 0}},
      {"{date:+3D}", {"{date:+3D}", 0}},
      {"{date:+d}", {"{date:+d}", 0}},
      {"{date:+x3d}", {"{date:+x3d}", 0}},
      {"{date:+3 d}", {"{date:+3 d}", 0}},
      {"{date:+3y}", {"{date:+3y}", 0}},
      {"{}", {"{}", 0}},
      {"{{}}", {"{{}}", 0}},
      {"{ date }", {"{ date }", 0}},
      {"{Date}", {"{Date}", 0}},
      {"{", {"{", 0}},
      {"{da\nte}", {"{da\nte}", 0}},
      {"{date\r\n}", {"{date\r\n}", 0}},
      {"{\u0301date}", {"{\u0301date}", 0}},  // a brace carrying a mark is no brace
      // A later brace inside failed text can still open a placeholder.
      {"{x {date}", {"{x 14.11.2023", 0}},
      {"{{x}{time}}", {"{{x}22:13}", 0}},
  };
  for (const auto& c : cases) EXPECT_EQ(render(c.body), c.expected) << c.body;
  EXPECT_EQ(render("[{clipboard}]", ""), (Result{"[]", 0}));
  EXPECT_EQ(render("{clipboard}", "{date}"), (Result{"{date}", 0}));  // not expanded twice
}

TEST(SnippetTemplate, LocaleCalendarAndZoneComeFromTheCaller) {
  const auto tokyo = calendarIn("Asia/Tokyo");
  const auto usPacific = calendarIn("America/Los_Angeles", icu::Locale("en_US"));
  EXPECT_EQ(SnippetTemplate::render("{date} {time}", kNow, "", icu::Locale("de_DE"), *tokyo).text,
            "15.11.2023 07:13");
  EXPECT_EQ(SnippetTemplate::render("{date} {time}", kNow, "", icu::Locale("en_US"), *usPacific).text,
            "Nov 14, 2023 2:13\u202fPM");
  UErrorCode status = U_ZERO_ERROR;
  std::unique_ptr<icu::Calendar> buddhist(icu::Calendar::createInstance(
      icu::TimeZone::createTimeZone("UTC"), icu::Locale("th_TH@calendar=buddhist"), status));
  ASSERT_TRUE(U_SUCCESS(status));
  EXPECT_NE(SnippetTemplate::render("{date}", kNow, "", icu::Locale("en_US"), *buddhist).text.find("2566"),
            std::string::npos);
}

TEST(SnippetTemplate, Offsets) {
  const auto utc = calendarIn("UTC");
  const Date jan31 = 1706659200;  // 2024-01-31T00:00:00Z
  EXPECT_EQ(SnippetTemplate::offset("+1m", jan31, *utc), Date(1709164800));  // pinned to Feb 29
  EXPECT_EQ(SnippetTemplate::offset("-1d", jan31, *utc), Date(jan31 - 86400));
  EXPECT_EQ(SnippetTemplate::offset("+2w", jan31, *utc), Date(jan31 + 14 * 86400));
  EXPECT_EQ(SnippetTemplate::offset("--1d", jan31, *utc), Date(jan31 + 86400));
  EXPECT_EQ(SnippetTemplate::offset("-0m", jan31, *utc), Date(jan31));
  EXPECT_EQ(SnippetTemplate::offset("+1200000m", jan31, *utc), Date(jan31 + 36524250.0 * 86400));  // 250 Gregorian cycles
  EXPECT_EQ(SnippetTemplate::offset("-1000000d", jan31, *utc), Date(jan31 - 86400.0 * 1000000));
  // Across a daylight-saving change a day is a calendar day, not 24 hours.
  const auto berlin = calendarIn("Europe/Berlin");
  const Date beforeChange = 1711738800;  // 2024-03-29T19:00:00Z, 20:00 in Berlin
  EXPECT_EQ(SnippetTemplate::offset("+3d", beforeChange, *berlin), Date(beforeChange + 3 * 86400 - 3600));

  for (const char* bad : {"", "+", "+d", "3d", "+3", "+3D", "+x3d", "+ 3d", "+3.5d", "+٣d", "+3dd",
                          "+9223372036854775808d", "-9223372036854775808d", "+1317624576693539402w",
                          "+2147483648d", "+99999999999m",
                          // Beyond the calendar's range: it would pin or wrap.
                          "+2147483647d", "-2147483648d", "+2147483647m", "-2147483647m", "+306783378w"}) {
    EXPECT_EQ(SnippetTemplate::offset(bad, jan31, *utc), std::nullopt) << bad;
  }
}

TEST(SnippetTemplate, HostileBodiesStayLinear) {
  const std::string braces(1'000'000, '{');
  EXPECT_EQ(render(braces).text, braces);
  std::string mixed;
  for (int i = 0; i < 100'000; ++i) mixed += "{date:+1";
  mixed += "}";
  EXPECT_EQ(render(mixed).text, mixed);
  EXPECT_EQ(render("a\xff{cursor}b").text, "a\uFFFDb");
}
