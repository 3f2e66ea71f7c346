#include <gtest/gtest.h>

#include <optional>
#include <set>
#include <string>
#include <vector>

#include "support/AdversarialSet.h"
#include "core/ai/AIGate.h"
#include "core/policy/PasteboardPolicy.h"

using namespace vd;

namespace {

const std::string kSecrets(AIGate::secretsSentence);
const std::string kIgnored(AIGate::ignoredAppSentence);
const std::string kTextOnly(AIGate::textOnlySentence);
const std::string kImages(AIGate::imagesSentence);
const std::string kLinks(AIGate::linksSentence);
const std::string kNothing(AIGate::nothingSentence);

const std::set<std::string, std::less<>> kIgnoredApps = {"org.keepassxc.KeePassXC"};

ClipRecord clipOf(ClipKind kind, std::string text, std::optional<std::string> app = {},
                  bool secret = false) {
  ClipRecord c;
  c.kind = kind;
  c.text = std::move(text);
  c.sourceApp = std::move(app);
  c.secret = secret;
  return c;
}

std::string prose(std::size_t characters) {
  const std::string words =
      "Minutes of the garden committee: the new beds go along the south wall, the shed "
      "gets a coat of paint in May and the compost moves behind the greenhouse. ";
  std::string s;
  while (s.size() < characters) s += words;
  s.resize(characters);
  return s;
}

std::string awsKey() {
  // Put together here so that no key-shaped text sits in the source.
  return std::string("AK") + "IA" + "Q3ZV7TXM2LPA9WQE";
}

}  // namespace

TEST(AIGate, RefusalsInTheirOrder) {
  struct Case {
    const char* name;
    ClipRecord clip;
    std::optional<std::string> reason;
  };
  const std::vector<Case> cases = {
      {"secret flag before anything", clipOf(ClipKind::image, "", "org.keepassxc.KeePassXC", true), kSecrets},
      {"secret flag on plain prose", clipOf(ClipKind::text, "Lunch on Friday?", {}, true), kSecrets},
      {"image from an ignored app", clipOf(ClipKind::image, "", "org.keepassxc.KeePassXC"), kIgnored},
      {"text from an ignored app", clipOf(ClipKind::text, "hello there", "org.keepassxc.KeePassXC"), kIgnored},
      {"other app", clipOf(ClipKind::text, "hello there", "org.gnome.TextEditor"), std::nullopt},
      {"file", clipOf(ClipKind::file, "/home/me/a.pdf"), kTextOnly},
      {"colour", clipOf(ClipKind::color, "#FF0000"), kTextOnly},
      {"image", clipOf(ClipKind::image, ""), kImages},
      {"link kind", clipOf(ClipKind::url, "see https://example.com"), kLinks},
      {"json judged as text", clipOf(ClipKind::json, R"({"name": "Ada", "age": 36})"), std::nullopt},
      {"json holding a key", clipOf(ClipKind::json, R"({"key": ")" + awsKey() + R"("})"), kSecrets},
      {"padded single link", clipOf(ClipKind::text, " \n https://example.com/a?b=1 \t\n"), kLinks},
      {"a word before the link", clipOf(ClipKind::text, "see https://example.com/a"), std::nullopt},
      {"ftp with a host", clipOf(ClipKind::richText, "ftp://files.example.org/x"), kLinks},
      {"mailto is no single link", clipOf(ClipKind::text, "mailto:a@b.example"), std::nullopt},
      {"file scheme is no single link", clipOf(ClipKind::text, "file:///etc/hosts"), std::nullopt},
      {"http without a host", clipOf(ClipKind::text, "http:///path"), std::nullopt},
      {"one character", clipOf(ClipKind::text, "  x\n"), kNothing},
      {"one character of two code points", clipOf(ClipKind::text, "e\u0301"), kNothing},
      {"two characters", clipOf(ClipKind::code, "ok"), std::nullopt},
      {"empty", clipOf(ClipKind::text, ""), kNothing},
      {"blanks only", clipOf(ClipKind::text, " \n\t "), kNothing},
      {"only combining marks", clipOf(ClipKind::text, "\u0301\u0302\u0303"), kNothing},
      {"one-time code with the flag off", clipOf(ClipKind::text, "482913"), kSecrets},
      {"code message", clipOf(ClipKind::text, "Your code is 482913"), kSecrets},
      {"key in prose", clipOf(ClipKind::text, "the key is " + awsKey() + " ok"), kSecrets},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(AIGate::reason(c.clip, kIgnoredApps, 2), c.reason) << c.name;
  }
}

TEST(AIGate, InvalidUtf8IsReadRepaired) {
  const ClipRecord bad = clipOf(ClipKind::text, "caf\xC3 au lait \xFF\xFE");
  EXPECT_EQ(AIGate::reason(bad, kIgnoredApps, 2), std::nullopt);
  EXPECT_EQ(AIGate::maskLinks("\xFF https://a.example"), "\xEF\xBF\xBD [link]");
}

TEST(AIGate, TheAdversarialSetGetsItsSentences) {
  const auto& ignored = PasteboardPolicy::defaultExcludedApps();
  std::set<std::string> apps;
  for (const auto& a : test::AdversarialSet::clips()) {
    EXPECT_EQ(AIGate::reason(a.clip, ignored, 2), a.reason) << a.name;
    if (a.group == "ignoredApp") apps.insert(*a.clip.sourceApp);
  }
  // Every default ignored application has a clip of its own.
  for (const auto& id : ignored) EXPECT_TRUE(apps.contains(id)) << id;
}

TEST(AIGate, SingleLinks) {
  const std::vector<std::pair<std::string, bool>> cases = {
      {"https://example.com", true},
      {"HTTPS://EXAMPLE.COM/PATH", true},
      {"http://x.example:8080/a?b#c", true},
      {"ftp://files.example.org", true},
      {"https://example.com/a b", false},
      {"https://example.com\n", false},
      {"example.com", false},
      {"www.example.com", false},
      {"mailto:a@b.example", false},
      {"file:///etc/hosts", false},
      {"http:///nohost", false},
      {"ssh://host.example", false},
      {"https://exa\"mple.com", false},
      {"", false},
  };
  for (const auto& [text, single] : cases) EXPECT_EQ(AIGate::isSingleLink(text), single) << text;
}

TEST(AIGate, MaskLinks) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"Mail jo@example.com about https://a.example/x and www.b.example.org today.",
       "Mail jo@example.com about [link] and [link] today."},
      {"https://a.example/x, jo@example.com, example.com/path",
       "[link], jo@example.com, [link]"},
      {"No links in here, just words.", "No links in here, just words."},
      {"https://a.example", "[link]"},
      {"end: example.co.uk.", "end: [link]."},
      {"(see https://x.example/a_(b)).", "(see [link])."},
      {"https://a.example https://b.example", "[link] [link]"},
      {"main.py and notes.md stay", "main.py and notes.md stay"},
      {"write to mailto:a@b.example or jörg@münchen.de", "write to mailto:a@b.example or jörg@münchen.de"},
      {"https://bücher.example/straße ist hier", "[link] ist hier"},
      {"", ""},
  };
  for (const auto& [text, masked] : cases) EXPECT_EQ(AIGate::maskLinks(text), masked) << text;
}

TEST(AIGate, LongTextsAreScannedInWindows) {
  const std::string key = awsKey();
  std::string deep = prose(45'000) + " " + key + " ";
  deep += prose(60'000 - deep.size());
  EXPECT_EQ(deep.size(), 60'000u);
  EXPECT_TRUE(AIGate::containsSecret(deep));
  EXPECT_TRUE(AIGate::looksSecret(deep));
  EXPECT_EQ(AIGate::reason(clipOf(ClipKind::text, deep), kIgnoredApps, 2), kSecrets);

  // Across the first window's edge, and across a later one.
  for (std::size_t at : {19'990u, 37'995u, 55'990u}) {
    std::string straddling = prose(at) + " " + key + " ";
    straddling += prose(70'000 - straddling.size());
    EXPECT_TRUE(AIGate::containsSecret(straddling)) << at;
  }
  // At the very end of a text just over the bound.
  EXPECT_TRUE(AIGate::containsSecret(prose(20'001) + " " + key));

  EXPECT_FALSE(AIGate::containsSecret(prose(60'000)));
  EXPECT_EQ(AIGate::reason(clipOf(ClipKind::text, prose(60'000)), kIgnoredApps, 2), std::nullopt);
  // The bound counts characters, not bytes: a key past byte 20,000 but
  // within the first 20,000 characters is found by the detector itself.
  std::string wide;
  while (wide.size() < 27'000) wide += "ä ";
  EXPECT_TRUE(AIGate::containsSecret(wide + key));
}

TEST(AIGate, HostileInputFinishes) {
  const std::string noBlanks(2'000'000, 'x');
  EXPECT_EQ(AIGate::reason(clipOf(ClipKind::text, noBlanks), kIgnoredApps, 2), std::nullopt);
  const std::string longLink = "https://x.example/" + std::string(100'000, 'a');
  EXPECT_EQ(AIGate::reason(clipOf(ClipKind::text, longLink), kIgnoredApps, 2), kLinks);
  EXPECT_EQ(AIGate::maskLinks(longLink), "[link]");
  std::string marks;
  for (int i = 0; i < 50'000; ++i) marks += "\u0301";
  EXPECT_EQ(AIGate::reason(clipOf(ClipKind::text, marks), kIgnoredApps, 2), kNothing);
  const std::string nested = std::string(10'000, '(') + "x" + std::string(10'000, ')');
  EXPECT_EQ(AIGate::reason(clipOf(ClipKind::text, nested), kIgnoredApps, 2), std::nullopt);
}
