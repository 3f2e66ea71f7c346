// Captured text turned into clips with the application's own rules, and
// the colour texts.
#include <gtest/gtest.h>

#include "core/capture/Color.h"
#include "core/capture/TextClassifier.h"

namespace vd {
namespace {

constexpr Date kNow = 1'800'000'000;

ClipRecord classify(std::string_view text, bool cleanLinks = true,
                    std::optional<std::string> rtfHash = std::nullopt) {
  TextClassifier::Options o;
  o.now = kNow;
  o.codeSeconds = 90;
  o.secretHours = 2;
  o.cleanLinks = cleanLinks;
  return TextClassifier::classify(text, std::string("org.example.App"), std::string("Example"), rtfHash, o,
                                  TextRules::standard());
}

TEST(TextClassifier, KindsAndTheirMeta) {
  struct Case {
    const char* input;
    ClipKind kind;
    const char* text;
    const char* meta;
  };
  const Case cases[] = {
      {"#fa0", ClipKind::color, "#FA0", "rgb(255, 170, 0)"},
      {" #1a2b3c ", ClipKind::color, "#1A2B3C", "rgb(26, 43, 60)"},
      {"{\"a\": 1}", ClipKind::json, "{\"a\": 1}", "1 line"},
      {"func main() {\n  print(1)\n}", ClipKind::code, "func main() {\n  print(1)\n}", "3 lines"},
      {"Hello world", ClipKind::text, "Hello world", "2 words"},
      {"  one\ttwo \n three  ", ClipKind::text, "  one\ttwo \n three  ", "3 words"},
      {"word", ClipKind::text, "word", "1 word"},
      {"   ", ClipKind::text, "   ", "0 words"},
      {"  https://example.com/a?utm_source=news&id=7  ", ClipKind::url, "https://example.com/a?id=7",
       "Removed 1 tracker"},
      {"https://example.com/a?utm_source=x&utm_medium=y&id=7", ClipKind::url, "https://example.com/a?id=7",
       "Removed 2 trackers"},
      {"https://example.com/plain", ClipKind::url, "https://example.com/plain", "example.com"},
      {"mailto:someone@example.com", ClipKind::url, "mailto:someone@example.com", ""},
  };
  for (const Case& c : cases) {
    const ClipRecord r = classify(c.input);
    EXPECT_EQ(r.kind, c.kind) << c.input;
    EXPECT_EQ(r.text, c.text) << c.input;
    EXPECT_EQ(r.meta, c.meta) << c.input;
    EXPECT_FALSE(r.secret) << c.input;
    EXPECT_EQ(r.created, kNow);
    EXPECT_EQ(r.sourceApp, "org.example.App");
    EXPECT_EQ(r.sourceName, "Example");
  }
}

TEST(TextClassifier, LinksKeepTheTrimmedOriginalOnlyWhenCleaned) {
  const ClipRecord cleaned = classify("  https://example.com/a?utm_source=news&id=7\n");
  EXPECT_EQ(cleaned.original, "https://example.com/a?utm_source=news&id=7");

  const ClipRecord kept = classify("  https://example.com/a?utm_source=news&id=7\n", false);
  EXPECT_EQ(kept.kind, ClipKind::url);
  EXPECT_EQ(kept.text, "https://example.com/a?utm_source=news&id=7");
  EXPECT_FALSE(kept.original);
  EXPECT_EQ(kept.meta, "example.com");
}

TEST(TextClassifier, CodesAndSecretsWinOverEveryOtherKind) {
  const ClipRecord code = classify("482913");
  EXPECT_EQ(code.kind, ClipKind::text);
  EXPECT_TRUE(code.secret);
  EXPECT_EQ(code.meta, "One-time code");
  EXPECT_EQ(code.text, "482913");
  EXPECT_EQ(code.expires, kNow + 90);

  const ClipRecord message = classify("Your verification code is 123 456. Do not share it.");
  EXPECT_EQ(message.meta, "One-time code");
  EXPECT_EQ(message.text, "123 456");

  const ClipRecord key = classify("-----BEGIN RSA PRIVATE KEY-----\nMIIEow\n-----END RSA PRIVATE KEY-----");
  EXPECT_EQ(key.kind, ClipKind::text);
  EXPECT_TRUE(key.secret);
  EXPECT_EQ(key.meta, "Private key");
  EXPECT_EQ(key.expires, kNow + 2 * 3600);
  EXPECT_FALSE(key.blobHash);
}

TEST(TextClassifier, RichTextOnlyWhenTheTextIsNothingElse) {
  const std::string hash(64, 'a');
  const ClipRecord rich = classify("Hello world", true, hash);
  EXPECT_EQ(rich.kind, ClipKind::richText);
  EXPECT_EQ(rich.blobHash, "rtf:" + hash);
  EXPECT_EQ(rich.meta, "2 words");

  const ClipRecord link = classify("https://example.com/x", true, hash);
  EXPECT_EQ(link.kind, ClipKind::url);
  EXPECT_FALSE(link.blobHash);
}

TEST(TextClassifier, CountsLinesAndWordsByCharacter) {
  using namespace TextClassifier;
  EXPECT_EQ(lineCount(""), 1u);
  EXPECT_EQ(lineCount("a\n"), 2u);
  EXPECT_EQ(lineCount("a\nb\nc"), 3u);
  EXPECT_EQ(lineCount("a\r\nb"), 1u);  // CR LF is one character, no line feed
  EXPECT_EQ(wordCount("naïve café\u00a0au lait"), 4u);
  EXPECT_EQ(wordCount("e\u0301 x"), 2u);
}

TEST(TextClassifier, IllFormedTextIsRepairedNotRefused) {
  const ClipRecord r = classify(std::string_view("ab\xff\xfe", 4));
  EXPECT_EQ(r.text, "ab\uFFFD\uFFFD");
  EXPECT_EQ(r.kind, ClipKind::text);
}

TEST(Color, TextsAndHexParsing) {
  const Color c{26 / 255.0, 43 / 255.0, 60 / 255.0, 1};
  EXPECT_EQ(c.hexString(), "#1A2B3C");
  EXPECT_EQ(c.rgbString(), "rgb(26, 43, 60)");
  EXPECT_EQ((Color{0.5, 1.2, -0.1, 1}).hexString(), "#80FF00");  // halves away from zero, clamped

  const Color aabbcc{0xAA / 255.0, 0xBB / 255.0, 0xCC / 255.0, 1};
  for (const char* t : {"#abc", "abc", "#AABBCC80", "#aabbcc#"}) EXPECT_EQ(Color::fromHex(t), aabbcc) << t;
  for (const char* t : {"#ab", "#xyzxyz", "", "#", "#abcd"}) EXPECT_FALSE(Color::fromHex(t)) << t;
  EXPECT_EQ(Color::fromHex("#fa0")->rgbString(), "rgb(255, 170, 0)");
}

}  // namespace
}  // namespace vd
