#include <gtest/gtest.h>

#include <optional>
#include <set>
#include <string>
#include <vector>

#include "core/ai/RuleLabels.h"
#include "core/store/ClipStore.h"
#include "tests/core/store/StoreTesting.h"

using namespace vd;
using Tags = std::vector<std::string>;

namespace {

ClipRecord clipOf(ClipKind kind, std::string text, std::string ocr = "", bool secret = false) {
  ClipRecord c;
  c.kind = kind;
  c.text = std::move(text);
  c.ocr = std::move(ocr);
  c.secret = secret;
  return c;
}

ClipRecord text(std::string t) { return clipOf(ClipKind::text, std::move(t)); }
ClipRecord code(std::string t) { return clipOf(ClipKind::code, std::move(t)); }

std::string line(std::size_t n) {
  std::string s;
  while (s.size() < n) s += "word ";
  s.resize(n);
  if (s.back() == ' ') s.back() = 'x';
  return s;
}

}  // namespace

TEST(RuleLabels, TheRulesInTheirOrder) {
  struct Case {
    const char* name;
    ClipRecord clip;
    std::optional<ClipLabel> label;
    bool ruleOnly;
  };
  const std::vector<Case> cases = {
      {"secret", clipOf(ClipKind::text, "hello there friend", "", true), std::nullopt, false},
      {"file", clipOf(ClipKind::file, "/tmp/a.pdf"), std::nullopt, true},
      {"blank", text(" \n\t "), std::nullopt, false},
      {"uuid", text("123e4567-e89b-12d3-a456-426614174000"), ClipLabel{"UUID", {"uuid"}}, true},
      {"uuid upper", text("123E4567-E89B-12D3-A456-426614174000"), ClipLabel{"UUID", {"uuid"}}, true},
      {"git hash", text("a1b2c3d"), ClipLabel{"Git hash", {"hash"}}, true},
      {"long git hash", text("0123456789abcdef0123456789abcdef01234567"), ClipLabel{"Git hash", {"hash"}}, true},
      {"hash", text("0123456789abcdef0123456789abcdef"), ClipLabel{"Hash", {"hash"}}, true},
      {"hex letters only", text("abcdefab"), ClipLabel{"abcdefab", {}}, false},
      {"digits only", text("12345678"), ClipLabel{"Number 12345678", {"number"}}, true},
      {"number", text("1,234.50"), ClipLabel{"Number 1,234.50", {"number"}}, true},
      {"phone before number", text("+1 415 555 2671"), ClipLabel{"Phone: +1 415 555 2671", {"phone"}}, true},
      {"date", text("March 3, 2025"), ClipLabel{"Date: March 3, 2025", {"date"}}, true},
      {"contact email", text("Nora Quill\nnora@example.com"), ClipLabel{"Contact: Nora Quill", {"email"}}, true},
      {"email", text("nora@example.com"), ClipLabel{"Email: nora@example.com", {"email"}}, true},
      {"contact phone", text("Nora Quill\n(415) 555-2671"), ClipLabel{"Contact: Nora Quill", {"phone"}}, true},
      {"address", text("221B Baker Street\nLondon NW1 6XE"), ClipLabel{"Address: 221B Baker Street, London NW1 6XE", {"address"}}, true},
      {"link", text("https://www.example.com/blog/my-first-post.html"),
       ClipLabel{"example.com: my first post", {"link", "example.com"}}, true},
      {"link to a number", clipOf(ClipKind::url, "https://example.com/items/12345"), ClipLabel{"example.com", {"link", "example.com"}}, true},
      {"link to a word", text("https://Example.com/about/"), ClipLabel{"example.com", {"link", "example.com"}}, true},
      {"json array", clipOf(ClipKind::json, "[1]"), ClipLabel{"JSON array, 1 item", {"json"}}, true},
      {"json object", clipOf(ClipKind::json, "{}"), ClipLabel{"JSON object, 0 keys", {"json"}}, true},
      {"json broken", clipOf(ClipKind::json, "{bad"), ClipLabel{"JSON", {"json"}}, true},
      {"json in a text", text(R"({"a": [1, 2], "b": {"c": 3}})"), ClipLabel{"JSON object, 2 keys", {"json"}}, true},
      {"json array of arrays", text("[[1, 2], [3], []]"), ClipLabel{"JSON array, 3 items", {"json"}}, true},
      {"struct", code("public struct Point {\n  var x: Int\n}"), ClipLabel{"Struct Point", {"code"}}, false},
      {"python", code("def greet(name):\n    return name"), ClipLabel{"greet()", {"python", "code"}}, false},
      {"tab after the keyword", code("class\tFoo:\n  pass"), ClipLabel{"Foo()", {"code"}}, false},
      {"below a blank line", code("\n\n  x = 1\n\nclass Foo {}"), ClipLabel{"Foo()", {"code"}}, false},
      {"no definition", code("  x = 1\ny = 2"), ClipLabel{"x = 1", {"code"}}, false},
      {"sql", code("SELECT id FROM orders WHERE total > 10"), ClipLabel{"SELECT id FROM orders WHERE total > 10", {"sql", "code"}}, false},
      {"shell", code("sudo apt install x"), ClipLabel{"sudo apt install x", {"shell", "code"}}, false},
      {"short greeting stays whole", text("Hi. This is it"), ClipLabel{"Hi. This is it", {"english"}}, false},
      {"first sentence", text("Meeting notes for Monday. Bring coffee"), ClipLabel{"Meeting notes for Monday", {"english"}}, false},
      {"colour", clipOf(ClipKind::color, "#ff00aa"), ClipLabel{"Color #FF00AA", {"color"}}, true},
      {"screenshot", clipOf(ClipKind::image, "", "Invoice 42\nTotal 9\nQR: https://x.example"), ClipLabel{"Invoice 42", {"image"}}, true},
      {"only a code", clipOf(ClipKind::image, "", "\nQR: https://x.example"), ClipLabel{"Screenshot", {"image"}}, true},
      {"sixty characters", text(line(60)), ClipLabel{line(60), {}}, false},
  };
  for (const auto& c : cases) {
    const auto got = RuleLabels::label(c.clip);
    EXPECT_EQ(got.has_value(), c.label.has_value()) << c.name;
    if (got && c.label) {
      EXPECT_EQ(got->title, c.label->title) << c.name;
      EXPECT_EQ(got->tags, c.label->tags) << c.name;
    }
    EXPECT_EQ(RuleLabels::isRuleOnly(c.clip), c.ruleOnly) << c.name;
  }
}

TEST(RuleLabels, ProseTitlesAndLanguage) {
  const std::string sixtyOne = line(61);
  const auto cut = RuleLabels::label(text(sixtyOne));
  ASSERT_TRUE(cut);
  EXPECT_TRUE(cut->title.ends_with("\u2026"));
  EXPECT_LE(cut->title.size(), 60u + 3u);
  EXPECT_EQ(RuleLabels::label(text("aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa"))->title,
            std::string(60, 'a') + "\u2026");
  const auto english = RuleLabels::label(
      text("The quick brown fox jumps over the lazy dog while the farmer watches from the porch."));
  EXPECT_EQ(english->tags, Tags{"english"});
  const auto german = RuleLabels::label(
      text("Die Katze sitzt auf der Matte und schaut aus dem Fenster in den Garten hinaus."));
  EXPECT_EQ(german->tags, Tags{"german"});
  EXPECT_EQ(RuleLabels::label(text("Hello there"))->tags, Tags{});
  // A first line whose second word is lower case is no name, and then an
  // address on the next line covers too little to be a contact.
  EXPECT_EQ(RuleLabels::label(text("Nora quill\nnora@example.com"))->title, "Nora quill");
  std::string five = "a\nb\nc\nd\nnora@example.com";
  EXPECT_FALSE(RuleLabels::isRuleOnly(text(five)));
  EXPECT_FALSE(RuleLabels::isRuleOnly(text(std::string(190, 'x') + " nora@example.com")));
}

TEST(RuleLabels, HostileInputIsBounded) {
  std::string huge;
  while (huge.size() < 8 * 1024 * 1024) huge += "Lorem ipsum dolor sit amet, consectetur. ";
  EXPECT_TRUE(RuleLabels::label(text(huge)));
  std::string deep = std::string(100'000, '[') + std::string(100'000, ']');
  EXPECT_EQ(RuleLabels::label(text(deep))->title, "JSON array, 1 item");
  EXPECT_EQ(RuleLabels::label(clipOf(ClipKind::json, deep))->title, "JSON array, 1 item");
  EXPECT_EQ(RuleLabels::label(text(std::string(80, '7')))->title, "Number " + std::string(80, '7'));
  EXPECT_TRUE(RuleLabels::label(text(std::string(10'000, '5'))));
  EXPECT_TRUE(RuleLabels::label(code(huge)));
}

// Rule labels written to the encrypted history as the coordinator writes
// them, and read back; a title the user gave stays.
TEST(RuleLabels, WrittenToTheRealStore) {
  vd::testing::TempDir dir;
  ClipStore store(dir.file("history.db"), vd::testing::fixtureKey(), ClipStore::Tokenizer::trigram);
  const std::vector<std::string> texts = {"123e4567-e89b-12d3-a456-426614174000", "Nora Quill\nnora@example.com",
                                          "Meeting notes for Monday. Bring coffee", "https://www.example.com/blog/my-first-post.html"};
  std::vector<std::int64_t> ids;
  for (std::size_t i = 0; i < texts.size(); ++i) {
    ids.push_back(store.insert(vd::testing::textClip(texts[i], static_cast<Date>(1000 + i)), false));
  }
  ASSERT_TRUE(store.setTitle(ids[2], "My own title", "user"));
  for (const auto id : ids) {
    const auto clip = store.clip(id);
    ASSERT_TRUE(clip);
    const auto label = RuleLabels::label(*clip);
    ASSERT_TRUE(label);
    const bool written = store.setTitle(id, label->title, "rule");
    EXPECT_EQ(written, id != ids[2]);
    if (written) {
      for (const auto& tag : label->tags) store.addTag(id, tag);
    }
  }
  ClipStore reopened(dir.file("history.db"), vd::testing::fixtureKey(), ClipStore::Tokenizer::trigram);
  EXPECT_EQ(reopened.clip(ids[0])->title, "UUID");
  EXPECT_EQ(reopened.clip(ids[0])->titleSource, "rule");
  EXPECT_EQ(reopened.clip(ids[1])->title, "Contact: Nora Quill");
  EXPECT_EQ(reopened.clip(ids[1])->tags, Tags{"email"});
  EXPECT_EQ(reopened.clip(ids[2])->title, "My own title");
  EXPECT_EQ(reopened.clip(ids[2])->titleSource, "user");
  EXPECT_EQ(reopened.clip(ids[3])->title, "example.com: my first post");
  const auto linkTags = reopened.clip(ids[3])->tags;
  EXPECT_EQ(std::set<std::string>(linkTags.begin(), linkTags.end()), (std::set<std::string>{"link", "example.com"}));
  EXPECT_EQ(reopened.search("first post", {}, 10).size(), 1u);
}
