#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "core/text/Transforms.h"

using namespace vd;

TEST(TransformCatalogue, IdsTitlesGroupsInMenuOrder) {
  struct Row {
    const char* id;
    const char* title;
    const char* group;
  };
  const std::vector<Row> expected = {
      {"upper", "UPPERCASE", "Case"},
      {"lower", "lowercase", "Case"},
      {"title", "Title Case", "Case"},
      {"sentence", "Sentence case", "Case"},
      {"camel", "camelCase", "Case"},
      {"pascal", "PascalCase", "Case"},
      {"snake", "snake_case", "Case"},
      {"kebab", "kebab-case", "Case"},
      {"constant", "CONSTANT_CASE", "Case"},
      {"dot", "dot.case", "Case"},
      {"slug", "URL slug", "Case"},
      {"trim", "Trim whitespace", "Lines"},
      {"squeeze", "Collapse spaces", "Lines"},
      {"oneline", "Join into one line", "Lines"},
      {"blank", "Remove blank lines", "Lines"},
      {"sortlines", "Sort lines A to Z", "Lines"},
      {"sortdesc", "Sort lines Z to A", "Lines"},
      {"unique", "Remove duplicate lines", "Lines"},
      {"reverse", "Reverse lines", "Lines"},
      {"shuffle", "Number the lines", "Lines"},
      {"quote", "Quote each line (> )", "Lines"},
      {"bullets", "Make a bullet list", "Lines"},
      {"csvline", "Lines to comma list", "Lines"},
      {"split", "Comma list to lines", "Lines"},
      {"b64e", "Base64 encode", "Encode"},
      {"b64d", "Base64 decode", "Encode"},
      {"urle", "URL encode", "Encode"},
      {"urld", "URL decode", "Encode"},
      {"htmle", "HTML escape", "Encode"},
      {"htmld", "HTML unescape", "Encode"},
      {"hexe", "Text to hex", "Encode"},
      {"hexd", "Hex to text", "Encode"},
      {"jsone", "JSON string escape", "Encode"},
      {"unicodee", "Escape as \\u unicode", "Encode"},
      {"jsonpretty", "Format JSON", "JSON"},
      {"jsonsort", "Format JSON, sort keys", "JSON"},
      {"jsonmin", "Minify JSON", "JSON"},
      {"jwt", "Decode JWT", "JSON"},
      {"sha256", "SHA-256", "Hash"},
      {"sha1", "SHA-1", "Hash"},
      {"md5", "MD5", "Hash"},
      {"uuid", "New UUID", "Hash"},
      {"epoch", "Unix time to date", "Numbers"},
      {"toepoch", "ISO date to Unix time", "Numbers"},
      {"hex2dec", "Hex number to decimal", "Numbers"},
      {"dec2hex", "Decimal to hex number", "Numbers"},
      {"bin", "Decimal to binary", "Numbers"},
      {"count", "Count words, lines, characters", "Numbers"},
      {"rgb", "Hex colour to rgb()", "Numbers"},
  };
  const auto& all = Transforms::all();
  ASSERT_EQ(all.size(), expected.size());
  for (std::size_t i = 0; i < all.size(); ++i) {
    EXPECT_EQ(all[i].id, expected[i].id) << i;
    EXPECT_EQ(all[i].title, expected[i].title) << i;
    EXPECT_EQ(all[i].group, expected[i].group) << i;
  }
  EXPECT_EQ(Transforms::groups(),
            (std::vector<std::string>{"Case", "Lines", "Encode", "JSON", "Hash", "Numbers"}));
}

TEST(TransformCatalogue, FindIsExact) {
  EXPECT_EQ(Transforms::find("Upper"), nullptr);
  EXPECT_EQ(Transforms::find("nope"), nullptr);
  EXPECT_EQ(Transforms::find(""), nullptr);
  ASSERT_NE(Transforms::find("shuffle"), nullptr);
  EXPECT_EQ(Transforms::find("shuffle")->title, "Number the lines");
  EXPECT_EQ(Transforms::find("rgb"), &Transforms::all().back());
}

TEST(TransformCatalogue, HexHelper) {
  EXPECT_EQ(Transforms::hex({0x00, 0x0f, 0xab, 0xff}), "000fabff");
  EXPECT_EQ(Transforms::hex({}), "");
}

// Every transform is total: any input gives a text or nothing, without an
// exception, a crash or a hang.
TEST(TransformCatalogue, WholeCatalogueOverHostileInput) {
  std::string big;
  big.reserve(10 << 20);
  const std::string chunk =
      "Grüße ΟΔΟΣ İ 👍🏽 e\u0301\r\n{\"a\":[1,2]} 0xff #ff8000 %41 &amp; 1700000000\n\t  x,y\n";
  while (big.size() < (10u << 20)) big += chunk;
  const std::vector<std::string> inputs = {
      "",
      "\xff\xfe",
      "a\xc3",                         // truncated sequence
      "\xed\xa0\x80",                  // an encoded surrogate
      "\xc0\xaf",                      // overlong slash
      std::string("a\0b", 3),
      std::string(100000, '['),
      std::string(100000, '{'),
      std::string(200000, '\n'),
      std::string(100000, '%'),
      std::string(50000, '\xcc') ,
      "\u0301\u0301\u0301",
      "🇩🇪🇩🇪🇩",
      big,
      big + "\xff",
  };
  for (const Transform& t : Transforms::all()) {
    for (const std::string& in : inputs) {
      std::optional<std::string> out;
      EXPECT_NO_THROW(out = t.apply(in)) << t.id;
      if (in.find('\xff') != std::string::npos && t.id != "uuid") {
        EXPECT_FALSE(out) << t.id << " accepted invalid UTF-8";
      }
    }
  }
}

TEST(TransformCatalogue, SafeUnderConcurrentFirstUse) {
  std::vector<std::thread> threads;
  std::vector<std::string> results(8);
  for (int i = 0; i < 8; ++i) {
    threads.emplace_back([&results, i] {
      results[i] = *Transforms::find("sortlines")->apply("b\né\na\n10\n9") +
                   *Transforms::find("title")->apply("hello world") + *Transforms::find("slug")->apply("Ünïcode");
    });
  }
  for (auto& t : threads) t.join();
  for (const auto& r : results) EXPECT_EQ(r, results.front());
}
