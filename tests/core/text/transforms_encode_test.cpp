#include "transforms_test_support.h"

using namespace vd;
using std::nullopt;

TEST(TransformsEncode, Table) {
  expectTable({
      {"héllo", "b64e", "aMOpbGxv"},
      {"", "b64e", ""},
      {"ab", "b64e", "YWI="},
      {"a", "b64e", "YQ=="},
      {"👍🏽", "b64e", "8J+RjfCfj70="},
      {"aMOpbGxv\n", "b64d", "héllo"},
      {"YWI", "b64d", "ab"},
      {"fn5-", "b64d", "~~~"},
      {"_w==", "b64d", nullopt},     // the byte 255: not UTF-8
      {"aMOp bGxv", "b64d", nullopt},
      {"/w==", "b64d", nullopt},
      {"Y", "b64d", nullopt},
      {"YQ==YQ==", "b64d", nullopt},  // padding inside
      {"YQ=a", "b64d", nullopt},
      {"YWJj!", "b64d", nullopt},
      {"w6k=", "b64d", "é"},
      {"", "b64d", ""},
      {"a b/é", "urle", "a%20b%2Fé"},
      {"-._~!*'()", "urle", "-._~%21%2A%27%28%29"},
      {"e\u0301 日本", "urle", "e\u0301%20日本"},
      {"👍", "urle", "%F0%9F%91%8D"},
      {"a%2", "urld", nullopt},
      {"a%", "urld", nullopt},
      {"%zz", "urld", nullopt},
      {"%FF", "urld", nullopt},
      {"%C3", "urld", nullopt},
      {"a+b", "urld", "a+b"},
      {"a%20b%2Fé%c3%a9", "urld", "a b/éé"},
      {"<a href=\"x\">&'", "htmle", "&lt;a href=&quot;x&quot;&gt;&amp;'"},
      {"&amp;lt;", "htmld", "&lt;"},
      {"&lt;&gt;&quot;&#39;&amp;&nbsp;&LT;", "htmld", "<>\"'&&nbsp;&LT;"},
      {"Hi", "hexe", "4869"},
      {"é", "hexe", "c3a9"},
      {"48 69", "hexd", "Hi"},
      {"48:69", "hexd", "Hi"},
      {"0x4869", "hexd", nullopt},
      {"zz", "hexd", nullopt},
      {"", "hexd", nullopt},
      {"c3", "hexd", nullopt},
      {"c3a9", "hexd", "é"},
      {"４８69", "hexd", nullopt},  // full-width digits count but read as no byte
      {"４８6", "hexd", nullopt},
      {"4\u03018\u0301", "hexd", nullopt},  // marked digits are no digits
      {"say \"hi\"\n/\\\t\x01", "jsone", "say \\\"hi\\\"\\n/\\\\\\t\\u0001"},
      {"é👍", "jsone", "é👍"},
      {"é!", "unicodee", "\\u{E9}!"},
      {"😀", "unicodee", "\\u{1F600}"},
      {"e\u0301", "unicodee", "e\\u{301}"},
      {"\u00a0", "unicodee", "\\u{A0}"},
  });
}

TEST(TransformsEncode, HtmlRoundTripKeepsAnyText) {
  const Transform* e = Transforms::find("htmle");
  const Transform* d = Transforms::find("htmld");
  for (const std::string text : {"&amp;lt;", "&#39;&quot;<>\"'", "a&&b", "&lt;&amp;amp;", "x"}) {
    EXPECT_EQ(d->apply(*e->apply(text)), text) << text;
  }
}

TEST(TransformsEncode, RoundTripsThroughTheirDecoders) {
  const std::string text = "Grüße, 👍🏽 e\u0301 \r\n ΟΔΟΣ İ \x01";
  const std::pair<const char*, const char*> pairs[] = {{"b64e", "b64d"}, {"urle", "urld"}, {"hexe", "hexd"}};
  for (auto [enc, dec] : pairs) {
    EXPECT_EQ(Transforms::find(dec)->apply(*Transforms::find(enc)->apply(text)), text) << enc;
  }
}
