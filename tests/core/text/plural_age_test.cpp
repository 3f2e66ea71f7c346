#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "core/text/Plural.h"
#include "core/text/RelativeAge.h"

namespace vd {
namespace {

TEST(Plural, OnlyExactlyOneIsSingular) {
  struct Case {
    long long n;
    const char* word;
    std::optional<std::string_view> form;
    const char* text;
  };
  const Case cases[] = {
      {1, "line", {}, "1 line"},         {2, "line", {}, "2 lines"},
      {0, "clip", {}, "0 clips"},        {250, "clip", {}, "250 clips"},
      {-1, "clip", {}, "-1 clips"},      {2, "person", "people", "2 people"},
      {1, "person", "people", "1 person"}, {0, "match", "matches", "0 matches"},
      {-3, "box", "boxes", "-3 boxes"},
  };
  for (const Case& c : cases) EXPECT_EQ(plural(c.n, c.word, c.form), c.text) << c.n << " " << c.word;
}

TEST(RelativeAge, TheListsUnits) {
  const Date now = 1'800'000'000;
  const std::pair<double, const char*> cases[] = {
      {0, "now"},      {44.9, "now"},   {45, "1m"},       {119, "1m"},     {120, "2m"},
      {3599, "59m"},   {3600, "1h"},    {86399, "23h"},   {86400, "1d"},   {400 * 86400.0, "400d"},
      {-60, "now"},    {-1e9, "now"},
  };
  for (const auto& [age, text] : cases) EXPECT_EQ(relativeAge(now - age, now), text) << age;
}

}  // namespace
}  // namespace vd
