// The words of one clip row: titles that never show a secret, countdowns,
// the second line and the accessibility label, and rows that stay one short
// line whatever the clip holds.
#include <gtest/gtest.h>

#include <QCoreApplication>

#include "app/browser/RowText.h"

namespace vd {
namespace {

ClipRecord clip(ClipKind kind, std::string text, std::string meta = "") {
  ClipRecord r;
  r.id = 7;
  r.kind = kind;
  r.text = std::move(text);
  r.meta = std::move(meta);
  return r;
}

TEST(RowTitle, FirstRuleThatApplies) {
  ClipRecord code = clip(ClipKind::text, "482913", "One-time code");
  code.secret = true;
  ClipRecord secret = clip(ClipKind::text, "sk_live_abc", "Possible secret");
  secret.secret = true;
  secret.title = "my key";
  ClipRecord titled = clip(ClipKind::text, "  body text\n", "");
  titled.title = "A title";
  ClipRecord file = clip(ClipKind::file, "/home/u/report.pdf", "report.pdf");
  file.title = "ignored";
  ClipRecord image = clip(ClipKind::image, "", "640 × 480");

  struct Case {
    const char* what;
    ClipRecord clip;
    bool labels;
    const char* title;
  } cases[] = {
      {"code", code, true, "One-time code · ••••••"},
      {"secret, even with a title", secret, true, "Secret · Possible secret"},
      {"title with suggestions on", titled, true, "A title"},
      {"title with suggestions off", titled, false, "body text"},
      {"file", file, false, "report.pdf"},
      {"image", image, false, "Image · 640 × 480"},
      {"two lines, leading blanks, final break", clip(ClipKind::text, "   first\nsecond\n"), false, "first second"},
      {"CR LF is one break", clip(ClipKind::text, "a\r\nb"), false, "a b"},
      {"NUL and tab", clip(ClipKind::text, std::string("a\0b\tc", 5)), false, "a b c"},
      {"paragraph separator", clip(ClipKind::text, "a\u2029b"), false, "a b"},
  };
  for (const auto& c : cases) EXPECT_EQ(RowText::title(c.clip, c.labels).toStdString(), c.title) << c.what;
}

TEST(RowTitle, LongClipsAreCutShortAtACharacter) {
  const std::string line(1 << 20, 'x');
  std::string lines;
  for (int i = 0; i < 10000; ++i) lines += "line " + std::to_string(i) + "\n";
  // Combining acute accents after every letter, and right-to-left text.
  std::string combining;
  for (int i = 0; i < 400; ++i) combining += "e\u0301";
  std::string hebrew;
  for (int i = 0; i < 400; ++i) hebrew += "\u05e9\u05dc\u05d5\u05dd ";

  for (const std::string& text : {line, lines, combining, hebrew}) {
    const QString t = RowText::title(clip(ClipKind::text, text), false);
    EXPECT_GT(t.size(), 0);
    EXPECT_LE(t.size(), RowText::kTitleCharacters + 4);
    EXPECT_FALSE(t.contains(u'\n'));
  }
  // A combining mark stays with its letter.
  const QString t = RowText::title(clip(ClipKind::text, combining), false);
  EXPECT_EQ(t.back(), QChar(0x0301));
  EXPECT_TRUE(RowText::title(clip(ClipKind::text, lines), false).startsWith("line 0 line 1 line 2"));
}

TEST(RowCountdown, HoursAboveAnHourElseMinutesAndSeconds) {
  const Date now = 1'800'000'000;
  struct Case {
    double left;
    const char* shown;
  } cases[] = {
      {24 * 3600 - 1, "23h"}, {3600, "1h"}, {3599.9, "59:59"}, {247, "4:07"}, {9.7, "0:09"},
      {0, "0:00"},           {-30, "0:00"}, {1e300, "277777777777h"},
  };
  for (const auto& c : cases) EXPECT_EQ(RowText::countdown(now + c.left, now).toStdString(), c.shown) << c.left;
}

TEST(RowSecondLine, SourceAndAgeAndTheSpokenLabel) {
  const Date now = 1'800'000'000;
  ClipRecord r = clip(ClipKind::url, "https://example.com");
  r.created = now - 300;
  EXPECT_EQ(RowText::sourceLine(r, now).toStdString(), "Unknown · 5m");
  EXPECT_EQ(RowText::accessibleName(r, "https://example.com", now).toStdString(),
            "https://example.com, Link, unknown app, 5m");
  r.sourceName = "Firefox";
  r.created = now + 1e9;  // far ahead
  EXPECT_EQ(RowText::sourceLine(r, now).toStdString(), "Firefox · now");
  r.created = -1e12;  // long before 1970
  EXPECT_EQ(RowText::sourceLine(r, now).toStdString(), "Firefox · 11594907d");

  ClipRecord code = clip(ClipKind::text, "482913", "One-time code");
  code.secret = true;
  code.created = now;
  const QString spoken = RowText::accessibleName(code, RowText::title(code, false), now);
  EXPECT_FALSE(spoken.contains("482913"));
  EXPECT_EQ(spoken.toStdString(), "One-time code · ••••••, Text, unknown app, now");
}

}  // namespace
}  // namespace vd
