// The preview card's texts: titles, source lines, the mask, files, links,
// QR payloads, the secret footer and the display cuts.

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QString>

#include "app/preview/PreviewTexts.h"
#include "platform/fake/ManualClock.h"

using namespace vd;
namespace T = vd::PreviewTexts;

namespace {

ClipRecord clip(ClipKind kind, std::string meta, bool secret = false) {
  ClipRecord r;
  r.id = 7;
  r.kind = kind;
  r.meta = std::move(meta);
  r.secret = secret;
  return r;
}

}  // namespace

TEST(PreviewTitle, EveryKindSecretCodeAndCleanedLink) {
  ClipRecord cleaned = clip(ClipKind::url, "2 trackers removed");
  cleaned.original = "https://a.example/?utm_source=x";
  struct Case {
    ClipRecord clip;
    bool reveal;
    std::string want;
  };
  const Case cases[] = {
      {clip(ClipKind::text, "3 words"), false, "Text · 3 words"},
      {clip(ClipKind::text, ""), false, "Text · "},
      {clip(ClipKind::richText, "12 words"), false, "Rich text · 12 words"},
      {clip(ClipKind::image, "40 × 30"), false, "Image · 40 × 30"},
      {clip(ClipKind::file, "3 files"), false, "File · 3 files"},
      {clip(ClipKind::color, "rgb(1, 2, 3)"), false, "Color · rgb(1, 2, 3)"},
      {clip(ClipKind::url, "a.example"), false, "Link · a.example"},
      {cleaned, false, "Link"},
      {clip(ClipKind::code, "Swift · 4 lines"), false, "Code · Swift · 4 lines"},
      {clip(ClipKind::json, "2 keys"), false, "JSON · 2 keys"},
      {clip(ClipKind::text, "Possible secret", true), false, "Secret · hidden"},
      {clip(ClipKind::text, "Possible secret", true), true, "Secret · Possible secret"},
      {clip(ClipKind::text, "One-time code", true), false, "One-time code"},
      {clip(ClipKind::text, "One-time code", true), true, "One-time code"},
      // Only the exact label makes a one-time code.
      {clip(ClipKind::text, "One-time code ", true), false, "Secret · hidden"},
  };
  for (const auto& c : cases) EXPECT_EQ(T::title(c.clip, c.reveal), c.want) << c.want;
}

TEST(PreviewSourceLine, AgesUnderAManualClock) {
  ManualClock clock;
  ClipRecord r = clip(ClipKind::text, "");
  struct Case {
    std::optional<std::string> name;
    double age;
    std::string want;
  };
  const Case cases[] = {
      {std::nullopt, 0, "Unknown · just now"},
      {std::string(), 0, "Unknown · just now"},
      {"Mail", 30, "Mail · just now"},
      {"Mail", 90, "Mail · 1m ago"},
      {"Mail", 2 * 3600 + 5, "Mail · 2h ago"},
      {"Mail", 3 * 86400, "Mail · 3d ago"},
  };
  for (const auto& c : cases) {
    r.sourceName = c.name;
    r.created = clock.now() - c.age;
    EXPECT_EQ(T::sourceLine(r, clock.now()), c.want);
  }
}

TEST(PreviewMask, TheSameTwelveDotsForEverySecret) {
  EXPECT_EQ(T::kMask, "••••••••••••");
  ClipRecord code = clip(ClipKind::text, "One-time code", true);
  EXPECT_EQ(T::hiddenHint(code), "Hidden because it's a one-time code");
  EXPECT_EQ(T::hiddenHint(clip(ClipKind::text, "API key", true)),
            "Hidden because it looks like an API key or a password");
}

TEST(PreviewQR, PayloadUpToItsLineBreak) {
  EXPECT_EQ(T::qrPayload("Invoice 42\nQR: https://pay.example/42\nmore"), "https://pay.example/42");
  EXPECT_EQ(T::qrPayload("QR: "), "");
  EXPECT_EQ(T::qrPayload("a QR: b QR: c"), "b QR: c");
  EXPECT_FALSE(T::qrPayload("no code here"));
}

TEST(PreviewFiles, NamesAndFolders) {
  using L = T::FileLine;
  EXPECT_EQ(T::fileLines("file:///home/ann/Report%20Q3.pdf\n\n/srv/data/\r\nnot a url at all\nrelative.txt\n"),
            (std::vector<L>{{"Report Q3.pdf", "/home/ann"},
                            {"data", "/srv"},
                            {"not a url at all", ""},
                            {"relative.txt", ""}}));
  EXPECT_EQ(T::fileLines("file:///top.txt"), (std::vector<L>{{"top.txt", "/"}}));
  EXPECT_TRUE(T::fileLines("").empty());
  EXPECT_TRUE(T::fileLines("\n\n").empty());
  // An escape that is not UTF-8 stays as it is.
  EXPECT_EQ(T::fileLines("/a/b%FF")[0].name, "b%FF");

  std::string many;
  for (int i = 0; i < 10000; ++i) many += "/home/ann/f" + std::to_string(i) + "\n";
  const auto lines = T::fileLines(many);
  ASSERT_EQ(lines.size(), 10000u);
  EXPECT_EQ(lines.back(), (L{"f9999", "/home/ann"}));
}

TEST(PreviewLink, HostAndPathLine) {
  using P = T::LinkParts;
  struct Case {
    std::string text;
    P want;
  };
  const Case cases[] = {
      {"https://shop.example/item?id=4&ref=mail", {"shop.example", "/item · id=4 · ref=mail"}},
      {"https://shop.example", {"shop.example", std::nullopt}},
      {"https://shop.example/", {"shop.example", std::nullopt}},
      {"https://shop.example?q=1", {"shop.example", " · q=1"}},
      {"https://shop.example/a%20b", {"shop.example", "/a b"}},
      {"mailto:ann@example.org", {"mailto:ann@example.org", "ann@example.org"}},
      {"not a link", {"not a link", std::nullopt}},
  };
  for (const auto& c : cases) EXPECT_EQ(T::linkParts(c.text), c.want) << c.text;

  // A host cannot be shown in another order than it pastes.
  const auto spoof = T::linkParts("https://exa\u202Egpj.elpm/x");
  EXPECT_EQ(spoof.host.find("\u202E"), std::string::npos);
  EXPECT_NE(spoof.host.find("\uFFFD"), std::string::npos);

  const std::string longLink = "https://a.example/" + std::string(20000, 'p');
  const auto parts = T::linkParts(longLink);
  ASSERT_TRUE(parts.pathLine);
  EXPECT_LE(parts.pathLine->size(), T::kShownLinkBytes);
}

TEST(PreviewFooter, FollowsTheClipsExpiry) {
  ClipRecord code = clip(ClipKind::text, "One-time code", true);
  code.id = -3;
  code.expires = 100;
  ClipRecord secret = clip(ClipKind::text, "API key", true);
  secret.expires = 100;
  ClipRecord kept = secret;
  kept.expires.reset();
  struct Case {
    ClipRecord clip;
    T::Footer want;
  };
  const Case cases[] = {
      {code, {"timer", "Forgotten 60 seconds after you copied it. Kept in memory only.", true, false}},
      {secret, {"clock.arrow.circlepath", "Deleted from history after 24 hours", false, true}},
      {kept, {"checkmark", "Kept in history", false, false}},
  };
  for (const auto& c : cases) EXPECT_EQ(T::footer(c.clip, 60, 24), c.want) << c.want.text;
}

TEST(PreviewShown, CutsBeforeACharacter) {
  EXPECT_EQ(T::shown("short", 10), "short");
  // "é" is two bytes; a cut inside it backs off to before it.
  EXPECT_EQ(T::shown("abé", 3), "ab");
  const std::string big(8 << 20, 'x');
  EXPECT_EQ(T::shown(big).size(), T::kShownBytes);
  EXPECT_EQ(T::withoutBidiControls("a\u2067b\u200Fc"), "a\uFFFDb\uFFFDc");

  // Long unbroken runs get a break opportunity; words and lines do not.
  const std::string words = "lorem ipsum\ndolor sit amet";
  EXPECT_EQ(T::laidOut(words), words);
  const std::string run(T::kLongestRun * 2 + 10, 'w');
  const std::string laid = T::laidOut(run);
  EXPECT_EQ(laid, std::string(T::kLongestRun, 'w') + "\u200B" + std::string(T::kLongestRun, 'w') + "\u200B" +
                      std::string(10, 'w'));
  // Never inside a character.
  std::string accents;
  for (std::size_t i = 0; i < T::kLongestRun; ++i) accents += "é";
  EXPECT_TRUE(QString::fromUtf8(T::laidOut(accents).c_str()).count(QChar(0x200B)) >= 1);
  EXPECT_EQ(QString::fromUtf8(T::laidOut(accents).c_str()).remove(QChar(0x200B)),
            QString::fromUtf8(accents.c_str()));
  EXPECT_EQ(T::withoutBidiControls("plain"), "plain");
}
