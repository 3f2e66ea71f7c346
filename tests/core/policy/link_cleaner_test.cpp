#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/policy/LinkCleaner.h"
#include "core/policy/TextSniffer.h"

using namespace vd;

namespace {

std::string repeat(std::string_view piece, std::size_t times) {
  std::string s;
  for (std::size_t i = 0; i < times; ++i) s += piece;
  return s;
}

}  // namespace

TEST(LinkCleaner, EveryTrackerIsRemoved) {
  std::vector<std::string> names(LinkCleaner::exact().begin(), LinkCleaner::exact().end());
  for (const auto& p : LinkCleaner::prefixes()) names.push_back(p + "campaign");
  ASSERT_EQ(LinkCleaner::exact().size(), 30u);
  for (const auto& name : names) {
    const std::string link = "https://example.com/a?keep=1&" + name + "=x&z=%20";
    const auto r = LinkCleaner::clean(link);
    ASSERT_TRUE(r) << name;
    EXPECT_EQ(r->cleaned, "https://example.com/a?keep=1&z=%20") << name;
    EXPECT_EQ(r->removed, std::vector<std::string>{name});
    EXPECT_EQ(r->original, link);
  }
  for (const char* kept : {"utm", "pk", "mtm-x", "hsa", "fbclid2", "xsi", "ref", "_gac",
                           "trkx", "sid", "page", "q"}) {
    EXPECT_FALSE(LinkCleaner::clean(std::string("https://example.com/?") + kept + "=1")) << kept;
  }
}

TEST(LinkCleaner, Cases) {
  struct Case {
    const char* name;
    std::string link;
    std::optional<std::string> cleaned;
    std::vector<std::string> removed;
  };
  const std::vector<Case> cases = {
      {"two utm and one other", "https://shop.example/item?utm_source=news&id=7&utm_medium=mail",
       "https://shop.example/item?id=7", {"utm_source", "utm_medium"}},
      {"upper-case exact name", "https://example.com/page?FBCLID=abc", "https://example.com/page",
       {"FBCLID"}},
      {"mixed-case prefix", "http://example.com/?UTM_Source=x&b=2", "http://example.com/?b=2",
       {"UTM_Source"}},
      {"fragment after the query", "https://example.com/doc?gclid=1#section-2",
       "https://example.com/doc#section-2", {"gclid"}},
      {"fragment with a question mark", "https://example.com/?a=1&si=2#x?y",
       "https://example.com/?a=1#x?y", {"si"}},
      {"name twice", "https://example.com/?si=1&a=b&si=2", "https://example.com/?a=b",
       {"si", "si"}},
      {"encoding and order kept",
       "https://example.com/s%C3%B6k?q=caf%C3%A9+au+lait&utm_term=x&b=%2F&a=&&c",
       "https://example.com/s%C3%B6k?q=caf%C3%A9+au+lait&b=%2F&a=&&c", {"utm_term"}},
      {"tracker without value", "https://example.com/?trk&x=1", "https://example.com/?x=1",
       {"trk"}},
      {"encoded underscore", "https://example.com/?utm%5Fsource=a&x=1",
       "https://example.com/?x=1", {"utm%5Fsource"}},
      {"user, port and host kept", "HTTPS://me:pw@Example.COM:8443/p/?mc_eid=1&k=v#f",
       "HTTPS://me:pw@Example.COM:8443/p/?k=v#f", {"mc_eid"}},
      {"non-ASCII path", "https://de.example.org/wiki/Köln?utm_source=x",
       "https://de.example.org/wiki/Köln", {"utm_source"}},
      {"IPv6 host", "http://[::1]:8080/?_ga=2", "http://[::1]:8080/", {"_ga"}},
      {"trimmed", "  https://example.com/?spm=1\n", "https://example.com/", {"spm"}},
      {"no query", "https://example.com/path", std::nullopt, {}},
      {"empty query", "https://example.com/path?", std::nullopt, {}},
      {"nothing to remove", "https://example.com/?q=1&page=2", std::nullopt, {}},
      {"tracker only in the fragment", "https://example.com/#/r?utm_source=x", std::nullopt, {}},
      {"ftp", "ftp://example.com/?utm_source=x", std::nullopt, {}},
      {"mailto", "mailto:a@example.com?utm_source=x", std::nullopt, {}},
      {"no scheme", "example.com/?utm_source=x", std::nullopt, {}},
      {"followed by a word", "https://example.com/?utm_source=x more", std::nullopt, {}},
      {"two lines", "https://example.com/?utm_source=x\nhttps://b.example/", std::nullopt, {}},
      {"bad escape", "https://example.com/?utm_source=%zz", std::nullopt, {}},
      {"quote inside", "https://example.com/?utm_source=\"x\"", std::nullopt, {}},
      {"bad port", "https://example.com:80a/?utm_source=x", std::nullopt, {}},
      {"open bracket host", "https://[::1/?utm_source=x", std::nullopt, {}},
      {"control character", "https://example.com/?utm_source=\x01", std::nullopt, {}},
      {"ill-formed UTF-8", "https://example.com/\xff?utm_source=x", std::nullopt, {}},
      {"empty", "", std::nullopt, {}},
  };
  for (const auto& c : cases) {
    const auto r = LinkCleaner::clean(c.link);
    if (!c.cleaned) {
      EXPECT_FALSE(r) << c.name << ": " << r->cleaned;
      continue;
    }
    ASSERT_TRUE(r) << c.name;
    EXPECT_EQ(r->cleaned, *c.cleaned) << c.name;
    EXPECT_EQ(r->removed, c.removed) << c.name;
  }
}

TEST(LinkCleaner, HostileInput) {
  const std::string many = "https://example.com/?" + repeat("utm_a=1&b=2&", 20'000);
  const auto r = LinkCleaner::clean(many);
  ASSERT_TRUE(r);
  EXPECT_EQ(r->removed.size(), 20'000u);
  EXPECT_EQ(r->cleaned, "https://example.com/?" + repeat("b=2&", 19'999) + "b=2&");
  EXPECT_FALSE(LinkCleaner::clean(repeat("%", 100'000)));
  EXPECT_FALSE(LinkCleaner::clean("https://" + repeat("[", 100'000)));
  EXPECT_FALSE(LinkCleaner::clean("http:" + repeat("/", 100'000)));
  EXPECT_FALSE(LinkCleaner::clean(repeat("a", 1'000'000) + ":?si=1"));
}

TEST(TextSniffer, IsURL) {
  const std::vector<std::pair<std::string, bool>> cases = {
      {"https://example.com", true},
      {" http://example.com/path?q=1#f \n", true},
      {"HTTPS://EXAMPLE.COM", true},
      {"ftp://files.example.com/a.txt", true},
      {"mailto:someone@example.com", true},
      {"mailto:", true},
      {"https://example.com more", false},
      {"https://example.com\nhttps://b.example", false},
      {"example.com", false},
      {"www.example.com/path", false},
      {"http:///path", false},
      {"http:path", false},
      {"file:///etc/hosts", false},
      {"javascript:alert(1)", false},
      {"localhost:8080", false},
      {"https://exa mple.com", false},
      {"https://example.com/<script>", false},
      {"https://\xff.example", false},
      {"", false},
  };
  for (const auto& [text, expected] : cases) EXPECT_EQ(TextSniffer::isURL(text), expected) << text;
}

TEST(TextSniffer, IsJSON) {
  const std::vector<std::pair<std::string, bool>> cases = {
      {"{\"a\": 1, \"b\": [true, null, \"x\"]}", true},
      {"  [1, 2, 3]\n", true},
      {"[]", true},
      {"{}", true},
      {"[not json]", false},
      {"[1, 2,]", false},
      {"{\"a\": 1} // note", false},
      {"\"just a string\"", false},
      {"42", false},
      {"{\"a\": 1]", false},
      {"[\"\xff\"]", false},
      {"[", false},
      {repeat("[", 100'000) + repeat("]", 100'000), true},
      {repeat("[", 100'000) + "]", false},
  };
  for (const auto& [text, expected] : cases) {
    EXPECT_EQ(TextSniffer::isJSON(text), expected) << text.substr(0, 40);
  }
}

TEST(TextSniffer, ColorHex) {
  const std::vector<std::pair<std::string, std::optional<std::string>>> cases = {
      {"#fa0", "#FA0"},
      {" #ff8800 ", "#FF8800"},
      {"\n#11223344\t", "#11223344"},
      {"#abcd", std::nullopt},
      {"#abcde", std::nullopt},
      {"ff8800", std::nullopt},
      {"#ff880g", std::nullopt},
      {"#ff8800\n#000", std::nullopt},
      {"#ff8800 x", std::nullopt},
      {"", std::nullopt},
  };
  for (const auto& [text, expected] : cases) {
    EXPECT_EQ(TextSniffer::colorHex(text), expected) << text;
  }
}

TEST(TextSniffer, LooksLikeCode) {
  const std::vector<std::pair<std::string, bool>> cases = {
      {"{\n}", true},
      {"int f() {\n  return 1;\n}", true},
      {"def f(x):\n  return x\n", true},
      {"total:\n  return to sender\nplease", true},
      {"return to sender\n  please", false},
      {"return to sender\nplease\nthanks", false},
      {"if (a) { b; }", false},
      {"a => b -> c { } ;", false},
      {"Dear Sam,\nsee you tomorrow.\nBest", false},
      {"#include <stdio.h>\nint main();", true},
      // CR LF is one character and no line feed of its own.
      {"{\r\n}", false},
      {"{\r\n}\n", true},
      // A brace carrying a combining mark is not a brace.
      {"{\u0301\n}\u0301", false},
      {"<a>\n</a>", false},
      {"<a>\n</a>;", true},
  };
  for (const auto& [text, expected] : cases) {
    EXPECT_EQ(TextSniffer::looksLikeCode(text), expected) << text;
  }
  EXPECT_FALSE(TextSniffer::looksLikeCode("{\n\xff}"));
  EXPECT_TRUE(TextSniffer::looksLikeCode(repeat("x = {1};\n", 100'000)));
}
