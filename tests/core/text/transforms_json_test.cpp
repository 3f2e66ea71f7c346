#include "transforms_test_support.h"

#include "core/text/Transforms.h"

using namespace vd;
using std::nullopt;

namespace {

std::string b64url(std::string s) {
  std::string out = *Transforms::find("b64e")->apply(s);
  for (char& c : out) {
    if (c == '+') c = '-';
    if (c == '/') c = '_';
  }
  while (!out.empty() && out.back() == '=') out.pop_back();
  return out;
}

}  // namespace

TEST(TransformsJson, Table) {
  expectTable({
      {"{ \"a\" : [1, 2] }", "jsonmin", "{\"a\":[1,2]}"},
      {"42", "jsonpretty", "42"},
      {" \"x/y\" ", "jsonpretty", "\"x/y\""},
      {"null", "jsonmin", "null"},
      {"{\"a\":1,}", "jsonpretty", nullopt},
      {"", "jsonpretty", nullopt},
      {"{'a':1}", "jsonpretty", nullopt},
      {"[1] x", "jsonmin", nullopt},
      {"01", "jsonmin", nullopt},
      {"\"\\ud800\"", "jsonmin", nullopt},  // a lone surrogate
      {"\"a\tb\"", "jsonmin", nullopt},     // raw control character
      {"{\"b\":1,\"a\":2}", "jsonsort", "{\n  \"a\" : 2,\n  \"b\" : 1\n}"},
      {"{\"b\":1,\"a\":2}", "jsonpretty", "{\n  \"b\" : 1,\n  \"a\" : 2\n}"},
      {"{\"a\":{\"c\":[true,null,{}],\"b\":[]}}", "jsonsort",
       "{\n  \"a\" : {\n    \"b\" : [],\n    \"c\" : [\n      true,\n      null,\n      {}\n    ]\n  }\n}"},
      {"[\"\\u00e9\\ud83d\\ude00\\/\",18446744073709551616,-1.5e-3]", "jsonmin",
       "[\"é😀/\",18446744073709551616,-1.5e-3]"},
      {"{\"a\":1,\"a\":2}", "jsonmin", "{\"a\":2}"},
      {"\"line\\nfeed\"", "jsonpretty", "\"line\\nfeed\""},
  });
}

TEST(TransformsJson, DeepNestingIsRefusedNotOverflowed) {
  EXPECT_TRUE(Transforms::prettyJSON(std::string(512, '[') + std::string(512, ']'), false));
  EXPECT_FALSE(Transforms::prettyJSON(std::string(513, '[') + std::string(513, ']'), false));
  EXPECT_FALSE(Transforms::prettyJSON(std::string(1'000'000, '['), false));
  EXPECT_FALSE(Transforms::prettyJSON("\xff", false));
}

TEST(TransformsJson, Jwt) {
  const std::string header = b64url("{\"alg\":\"HS256\",\"typ\":\"JWT\"}");
  const std::string payload = b64url("{\"sub\":\"1234\",\"name\":\"Jörg\"}");
  const Transform* jwt = Transforms::find("jwt");
  EXPECT_EQ(jwt->apply("  " + header + "." + payload + ".sig-_x\n"),
            "header\n{\n  \"alg\" : \"HS256\",\n  \"typ\" : \"JWT\"\n}\n\npayload\n{\n  \"sub\" : \"1234\",\n"
            "  \"name\" : \"Jörg\"\n}\n\nsignature (not verified)\nsig-_x");
  // A payload that is not JSON is shown as decoded.
  EXPECT_EQ(jwt->apply(header + "." + b64url("plain") + ".s"),
            "header\n{\n  \"alg\" : \"HS256\",\n  \"typ\" : \"JWT\"\n}\n\npayload\nplain\n\n"
            "signature (not verified)\ns");
  EXPECT_EQ(jwt->apply(header + "." + payload + "."), nullopt);  // empty signature
  EXPECT_EQ(jwt->apply(header + ".." + payload + "..s"), jwt->apply(header + "." + payload + ".s"));
  EXPECT_EQ(jwt->apply(header + "." + payload), nullopt);
  EXPECT_EQ(jwt->apply("a.b.c.d"), nullopt);
  EXPECT_EQ(jwt->apply(header + ".%%%.s"), nullopt);
  EXPECT_EQ(jwt->apply(header + "._w.s"), nullopt);  // payload bytes not UTF-8
}
