#include "transforms_test_support.h"

using namespace vd;
using std::nullopt;

TEST(TransformsCase, Table) {
  expectTable({
      // Full Unicode case mapping, locale-independent.
      {"Straße", "upper", "STRASSE"},
      {"İstanbul", "lower", "i\u0307stanbul"},
      {"istanbul", "upper", "ISTANBUL"},
      {"ΟΔΟΣ", "lower", "οδος"},  // final sigma at the end, not before
      {"ΣΟΦΟΣ ΚΑΙ", "lower", "σοφος και"},
      {"", "upper", ""},
      {"", "lower", ""},
      {"hello wORLD foo-bar", "title", "Hello World Foo-bar"},
      {"élan vital", "title", "Élan Vital"},
      {"ǆemal", "title", "ǅemal"},
      {" hello World", "sentence", " hello world"},
      {"hELLO WORLD", "sentence", "Hello world"},
      {"ßig", "sentence", "SSig"},
      {"ΑΣ ΟΔΟΣ", "sentence", "Ας οδος"},
      {"éCOLE", "sentence", "École"},
      {"", "sentence", ""},
      // Word splitting through the identifier cases.
      {"helloWorld_foo-bar2Baz", "snake", "hello_world_foo_bar2_baz"},
      {"helloWorld_foo-bar2Baz", "camel", "helloWorldFooBar2Baz"},
      {"helloWorld_foo-bar2Baz", "pascal", "HelloWorldFooBar2Baz"},
      {"helloWorld_foo-bar2Baz", "constant", "HELLO_WORLD_FOO_BAR2_BAZ"},
      {"helloWorld_foo-bar2Baz", "dot", "hello.world.foo.bar2.baz"},
      {"helloWorld_foo-bar2Baz", "kebab", "hello-world-foo-bar2-baz"},
      {"XMLParser", "kebab", "xmlparser"},
      {"parseXMLFile", "snake", "parse_xmlfile"},
      {"version2Beta", "snake", "version2_beta"},
      {"don't stop", "kebab", "don-t-stop"},
      {"!!!", "snake", nullopt},
      {"", "snake", nullopt},
      {"", "camel", nullopt},
      {"👍🏽", "pascal", nullopt},  // an emoji is no word
      {"a👍🏽b", "snake", "a_b"},
      {"Ⅻ½x", "snake", "ⅻ½x"},     // numeric letters and fractions are numbers
      {"Straße groß", "constant", "STRASSE_GROSS"},
      {"ΟΔΟΣ ΚΑΙ", "dot", "οδος.και"},
      {"cafe\u0301Bar", "snake", "cafe\u0301_bar"},  // the mark stays with its letter
      {"übergrößeTräger", "camel", "übergrößeTräger"},
      {"İyi gün", "pascal", "I\u0307yiGün"},  // lowered to i + dot, raised back decomposed
      // Slugs: accents and case folded away.
      {"Héllo, Wörld!", "slug", "hello-world"},
      {"---", "slug", nullopt},
      {"", "slug", nullopt},
      {"HelloWorld", "slug", "helloworld"},
      {"Straße 12", "slug", "strasse-12"},
      {"Cafe\u0301 Ångström", "slug", "cafe-angstrom"},
      {"한국 어", "slug", "한국-어"},
  });
}

TEST(TransformsCase, Words) {
  using W = std::vector<std::string>;
  EXPECT_EQ(Transforms::words("parseXMLFile"), (W{"parse", "XMLFile"}));
  EXPECT_EQ(Transforms::words("version2Beta"), (W{"version2", "Beta"}));
  EXPECT_EQ(Transforms::words("don't"), (W{"don", "t"}));
  EXPECT_EQ(Transforms::words("  \t\n"), W{});
  EXPECT_EQ(Transforms::words("a\r\nb"), (W{"a", "b"}));
  EXPECT_EQ(Transforms::words("\xff"), W{});
}

// The ASCII shortcut of title casing must agree with the Unicode library's
// own word capitalisation.
TEST(TransformsCase, TitleAgreesWithIcuOnAscii) {
  const std::string samples[] = {"(hello", "\"quoted\"", "$dollar", "+plus", "~tilde", "<tag>", "=eq",
                                 "^up", "`tick", "|pipe", "--dash", "...dots", "'apos", "_under",
                                 "2nd", "x2Y", "hELLO", "@at", "#hash", "%pct", "&amp", "*star", "!bang"};
  for (const std::string& w : samples) {
    // A non-ASCII blank forces the library path for the second copy.
    const auto viaIcu = Transforms::find("title")->apply(w + "\u00e9");
    const auto viaAscii = Transforms::find("title")->apply(w);
    ASSERT_TRUE(viaIcu && viaAscii);
    EXPECT_EQ(*viaAscii + "\u00e9", *viaIcu) << w;
  }
}

TEST(TransformsCase, IdentifierCasesRaiseFullTitleMappings) {
  expectTable({
      {"foo ßar", "camel", "fooSsar"},
      {"ﬁle ǆx ᾳb", "pascal", "Fileǅxᾼb"},
      {"a ŉb", "camel", "aʼNb"},
      {"ΣΟΦΟΣ ΚΑΙ", "pascal", "ΣοφοςΚαι"},
  });
}
