#include "transforms_test_support.h"

#include <regex>
#include <set>

using namespace vd;
using std::nullopt;

TEST(TransformsHash, Table) {
  expectTable({
      {"abc", "sha256", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
      {"", "sha1", "da39a3ee5e6b4b0d3255bfef95601890afd80709"},
      {"abc", "md5", "900150983cd24fb0d6963f7d28e17f72"},
      // Hashed as the UTF-8 bytes given, without normalising.
      {"\u00e9", "md5", "66ddcd97cfdeabb2f6fb8a999b4bc76f"},
      {"e\u0301", "md5", "5526861fbb1e71a1bda6ac364310a807"},
  });
}

TEST(TransformsHash, UuidIsRandomVersion4) {
  const std::regex form("[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}");
  std::set<std::string> seen;
  for (int i = 0; i < 100; ++i) {
    const auto u = Transforms::find("uuid")->apply(i % 2 ? "ignored" : "\xff");
    ASSERT_TRUE(u);
    EXPECT_TRUE(std::regex_match(*u, form)) << *u;
    seen.insert(*u);
  }
  EXPECT_EQ(seen.size(), 100u);
}

TEST(TransformsNumbers, Table) {
  expectTable({
      {"1700000000", "epoch", "2023-11-14T22:13:20Z"},
      {"1700000000000", "epoch", "2023-11-14T22:13:20Z"},
      {"100000000000", "epoch", "5138-11-16T09:46:40Z"},
      {"1700000000\n", "epoch", nullopt},
      {"  1.5e9", "epoch", "2017-07-14T02:40:00Z"},
      {"\t0\t", "epoch", "1970-01-01T00:00:00Z"},
      {"-1", "epoch", "1969-12-31T23:59:59Z"},
      {"-0.5", "epoch", "1969-12-31T23:59:59Z"},
      {"0x10", "epoch", "1970-01-01T00:00:16Z"},  // strtod reads hex floats
      {"", "epoch", nullopt},
      {"12abc", "epoch", nullopt},
      {"1,5", "epoch", nullopt},
      {"inf", "epoch", nullopt},
      {"nan", "epoch", nullopt},
      {"1e300", "epoch", nullopt},
      {"-62135596800", "epoch", "0001-01-01T00:00:00Z"},
      {"-62135596801", "epoch", nullopt},
      {"2023-11-14T22:13:20Z", "toepoch", "1700000000"},
      {"2023-11-15T00:13:20+02:00", "toepoch", "1700000000"},
      {" 1969-12-31T23:00:00-01:30\t", "toepoch", "1800"},
      {"1960-01-01T00:00:00Z", "toepoch", "-315619200"},
      {"2024-02-29T00:00:00Z", "toepoch", "1709164800"},
      {"2023-02-29T00:00:00Z", "toepoch", nullopt},
      {"2023-11-14", "toepoch", nullopt},
      {"2023-11-14T22:13:20.5Z", "toepoch", nullopt},
      {"2023-11-14T22:13:20", "toepoch", nullopt},
      {"2023-11-14T24:00:00Z", "toepoch", nullopt},
      {"2023-11-14T22:13:20+0200", "toepoch", nullopt},
      {"2023-11-14 22:13:20Z", "toepoch", nullopt},
      {"0xFF", "hex2dec", "255"},
      {"ff", "hex2dec", "255"},
      {"+ff", "hex2dec", "255"},
      {"0X10", "hex2dec", nullopt},
      {"-0", "hex2dec", "0"},
      {"-1", "hex2dec", nullopt},
      {"0x", "hex2dec", nullopt},
      {" 0x0x1F ", "hex2dec", "31"},
      {"ffffffffffffffff", "hex2dec", "18446744073709551615"},
      {"10000000000000000", "hex2dec", nullopt},
      {"000000000000000000000001", "hex2dec", "1"},
      {"f f", "hex2dec", nullopt},
      {"255", "dec2hex", "0xff"},
      {"0", "dec2hex", "0x0"},
      {"18446744073709551615", "dec2hex", "0xffffffffffffffff"},
      {"18446744073709551616", "dec2hex", nullopt},
      {"99999999999999999999", "dec2hex", nullopt},
      {"-0", "dec2hex", "0x0"},
      {"-5", "dec2hex", nullopt},
      {"", "dec2hex", nullopt},
      {"٣", "dec2hex", nullopt},  // only ASCII digits
      {"5", "bin", "101"},
      {"0", "bin", "0"},
      {"18446744073709551615", "bin", std::string(64, '1')},
      {"18446744073709551616", "bin", nullopt},
      {"1.0", "bin", nullopt},
      {"", "count", "0 words, 1 lines, 0 characters"},
      {"a b\nc", "count", "3 words, 2 lines, 5 characters"},
      {"one\n", "count", "1 words, 2 lines, 4 characters"},
      {"#ff8000", "rgb", "rgb(255, 128, 0)"},
      {" #FF8000\n", "rgb", "rgb(255, 128, 0)"},
      {"#f80", "rgb", nullopt},
      {"#ff8000ff", "rgb", nullopt},
      {"#ff800g", "rgb", nullopt},
      {"ff8000", "rgb", nullopt},
  });
}
