#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "AskStore.h"
#include "core/ai/SmartSearch.h"
#include "core/text/Regex.h"

using namespace vd;
using SmartSearch::Parsed;

namespace {

std::vector<std::string> texts(const std::vector<ClipRecord>& clips) {
  std::vector<std::string> out;
  for (const auto& c : clips) out.push_back(c.text);
  return out;
}

}  // namespace

TEST(SmartSearchParse, Table) {
  const std::vector<std::string> apps = {"Mail", "Safari Technology Preview", "Notes", "Slack"};
  struct Case {
    std::string question;
    Parsed want;
  };
  const std::vector<Case> cases = {
      {"bank yesterday or last week", {{"bank"}, "any", 2, {}}},
      {"todays lunch", {{"todays", "lunch"}, "any", 1, {}}},
      {"this week's report", {{"report"}, "any", 7, {}}},
      {"memo last month", {{"memo"}, "any", 31, {}}},
      {"phone number of the dentist", {{"dentist"}, "phone", 0, {}}},
      {"the webpage draft", {{"webpage", "draft"}, "any", 0, {}}},
      {"e-mail of ann", {{"ann"}, "email", 0, {}}},
      {"mail address of bob", {{"bob"}, "email", 0, {}}},
      {"mail of bob", {{"bob"}, "any", 0, {}}},
      {"address mail for bob", {{"bob"}, "address", 0, {}}},
      {"the website for tickets", {{"website", "tickets"}, "link", 0, {}}},
      {"page about tax", {{"page", "about", "tax"}, "link", 0, {}}},
      {"invoice via slack", {{"invoice", "via"}, "any", 0, "Slack"}},
      {"invoice from slack", {{"invoice"}, "any", 0, "Slack"}},
      {"invoice on notes", {{"invoice"}, "any", 0, "Notes"}},
      {"slack invoice", {{"slack", "invoice"}, "any", 0, {}}},
      {"invoice from slacker", {{"invoice", "slacker"}, "any", 0, {}}},
      // Every occurrence of the name goes, also inside other words.
      {"slackline notes from slack", {{"line", "notes"}, "any", 0, "Slack"}},
      // The first listed name that matches wins.
      {"from notes in mail", {{"notes"}, "any", 0, "Mail"}},
      {"in safari technology preview the page", {{"page"}, "link", 0, "Safari Technology Preview"}},
      {"Ann's iban", {{"ann"}, "iban", 0, {}}},
      {"Ann\u2019s vin", {{"ann"}, "vin", 0, {}}},
      {"'quoted' -dash- o'neil", {{"quoted", "dash", "o'neil"}, "any", 0, {}}},
      {"a b c x y what is it", {{"it"}, "any", 0, {}}},
      {"one two three four five", {{"one", "two", "three", "four"}, "any", 0, {}}},
      {"bank bank bank", {{"bank", "bank", "bank"}, "any", 0, {}}},
      {"Wi-Fi password at Café", {{"wi-fi", "password", "café"}, "any", 0, {}}},
      {"what is my", {{}, "any", 0, {}}},
      {"?!… ... 🎉🎉", {{}, "any", 0, {}}},
      {"", {{}, "any", 0, {}}},
  };
  for (const auto& c : cases) EXPECT_EQ(SmartSearch::parse(c.question, apps, 0), c.want) << c.question;
}

TEST(SmartSearchParse, StopWordsAndKindWordsAreTheFixedTables) {
  EXPECT_EQ(SmartSearch::stop().size(), 55u);
  for (const auto& w : SmartSearch::stop()) EXPECT_TRUE(SmartSearch::parse(w + " zz", {}, 0).keywords == std::vector<std::string>{"zz"}) << w;
  ASSERT_EQ(SmartSearch::kindWords().size(), 7u);
  EXPECT_EQ(SmartSearch::kindWords()[0].first, "link");
  EXPECT_EQ(SmartSearch::kindWords()[6].first, "number");
}

TEST(SmartSearchParse, ApplicationNamesMatchLiterally) {
  struct Case {
    std::string name;
    std::string matching;
    std::string notMatching;
  };
  const std::vector<Case> cases = {
      {"C++ (beta)", "notes from c++ (beta)", "notes from cxx (beta)"},
      {"a\\Eb", "notes from a\\eb", "notes from aeb"},
      {"[x]", "notes from [x]", "notes from x"},
      {".*", "notes from .*", "notes from anything"},
      {"$x|y", "notes in $x|y", "notes in y"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(SmartSearch::parse(c.matching, {c.name}, 0).appName, c.name) << c.name;
    EXPECT_EQ(SmartSearch::parse(c.notMatching, {c.name}, 0).appName, std::nullopt) << c.name;
    const Regex re(SmartSearch::literalPattern(c.name));
    ASSERT_TRUE(re.ok()) << c.name;
    EXPECT_TRUE(re.matchesWhole(utf16(c.name))) << c.name;
  }
  EXPECT_EQ(SmartSearch::parse("notes from c++ (beta)", {"C++ (beta)"}, 0).keywords,
            std::vector<std::string>{"notes"});
}

TEST(SmartSearchParse, HugeAndOddQuestionsEndQuickly) {
  std::string huge;
  while (huge.size() < 1'000'000) huge += "what is the ";
  std::string emoji;
  while (emoji.size() < 1'000'000) emoji += "🎉!";
  for (const auto& q : {huge, emoji}) {
    const auto start = std::chrono::steady_clock::now();
    const auto p = SmartSearch::parse(q, {"Slack", "Notes"}, 0);
    EXPECT_TRUE(p.keywords.empty());
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(20));
  }
}

// Over the real encrypted history and its own search.
class SmartSearchAnswer : public ::testing::Test {
 protected:
  test::AskStore h;
  Date now() const { return h.clock + 10; }
  AskResult ask(const std::string& q, const std::set<std::string, std::less<>>& ignored = {},
                const std::vector<std::string>& apps = {}) {
    return SmartSearch::answer(q, ignored, apps, h.search(), now());
  }
};

TEST_F(SmartSearchAnswer, WithoutKeywordsListsTheFiveNewest) {
  for (int i = 1; i <= 7; ++i) h.add("note " + std::to_string(i));
  const auto r = ask("what did I copy?");
  EXPECT_EQ(r.why, "Found by: recent clips");
  EXPECT_EQ(r.how, AskResult::How::rules);
  EXPECT_EQ(r.answer, std::nullopt);
  EXPECT_EQ(texts(r.closest), (std::vector<std::string>{"note 7", "note 6", "note 5", "note 4", "note 3"}));
}

TEST_F(SmartSearchAnswer, TimeRangeLimitsTheNewest) {
  h.addAt(now() - 5 * 86400.0, "old note");
  h.addAt(now() - 3600, "fresh note");
  EXPECT_EQ(texts(ask("what did I copy today").closest), std::vector<std::string>{"fresh note"});
  EXPECT_EQ(texts(ask("note yesterday").closest), std::vector<std::string>{"fresh note"});
  EXPECT_EQ(texts(ask("note").closest), (std::vector<std::string>{"fresh note", "old note"}));
}

TEST_F(SmartSearchAnswer, PhoneFromTheKeywordsAndTheWhyLine) {
  h.add("bank office call +44 20 7946 0958");
  h.add("bank office hours 9 to 5");
  const auto r = ask("phone number of the bank office");
  EXPECT_EQ(r.why, "Found by: bank, office, kind phone");
  EXPECT_EQ(r.answer, "+44 20 7946 0958");
  ASSERT_TRUE(r.source);
  EXPECT_EQ(r.source->text, "bank office call +44 20 7946 0958");
  EXPECT_EQ(texts(r.closest), std::vector<std::string>{"bank office hours 9 to 5"});
}

TEST_F(SmartSearchAnswer, VinAndIbanFromTheNewestMatchingClipImagesAndFilesSkipped) {
  h.add("car papers vin 1HGCM82633A004352 iban DE89370400440532013000");
  h.add("car papers vin 2FTRX18W1XCA01234 iban GB29NWBK60161331926819");
  h.add("car papers 3VWFE21C04M000001 GB82WEST12345698765432", ClipKind::image);
  h.add("car papers 3VWFE21C04M000001 GB82WEST12345698765432", ClipKind::file);
  EXPECT_EQ(ask("vin of the car papers").answer, "2FTRX18W1XCA01234");
  EXPECT_EQ(ask("iban on the car papers").answer, "GB29NWBK60161331926819");
}

TEST_F(SmartSearchAnswer, SecretsAndIgnoredApplicationsAreDropped) {
  h.add("wifi code 5566 7788", ClipKind::text, "org.example.editor", "Editor");
  h.add("wifi code 1122 3344", ClipKind::text, "org.keepassxc.KeePassXC", "KeePassXC");
  h.add("wifi code 9999 0000", ClipKind::text, {}, {}, true);
  const auto r = ask("wifi code number", {"org.keepassxc.KeePassXC"});
  EXPECT_EQ(r.answer, "5566 7788");
  EXPECT_TRUE(r.closest.empty());
}

TEST_F(SmartSearchAnswer, NamedApplicationFirstElseAll) {
  h.add("ticket 4411", ClipKind::text, "org.example.chat", "Chat");
  h.add("ticket 5522", ClipKind::text, "org.example.editor", "Editor");
  const std::vector<std::string> apps = {"Chat", "Editor", "Browser"};
  EXPECT_EQ(ask("ticket number from chat", {}, apps).answer, "4411");
  EXPECT_EQ(ask("ticket number from editor", {}, apps).answer, "5522");
  // No clip from the browser: every application's clips count.
  EXPECT_EQ(ask("ticket number from browser", {}, apps).answer, "5522");
}

TEST_F(SmartSearchAnswer, StopWordsOnlyAndNothingFoundEndWithoutAnswer) {
  EXPECT_EQ(ask("what is my").closest.size(), 0u);
  h.add("lunch at noon");
  const auto r = ask("phone of the zeppelin");
  EXPECT_EQ(r.answer, std::nullopt);
  EXPECT_TRUE(r.closest.empty());
  EXPECT_EQ(r.why, "Found by: zeppelin, kind phone");
}
