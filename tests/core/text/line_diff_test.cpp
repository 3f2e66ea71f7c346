#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/text/LineDiff.h"

using namespace vd;
using LineDiff::Op;

namespace {

std::string numbered(int count, int changed = -1) {
  std::string s;
  for (int i = 0; i < count; ++i) {
    if (i > 0) s += '\n';
    s += (i == changed ? "changed " : "line ") + std::to_string(i);
  }
  return s;
}

struct DiffCase {
  const char* name;
  std::string first, second;
  std::vector<Op> expected;
};

}  // namespace

TEST(LineDiff, SmallCases) {
  const std::vector<DiffCase> cases = {
      {"equal", "a\nb", "a\nb", {Op::same("a"), Op::same("b")}},
      {"both empty", "", "", {Op::same("")}},
      {"empty against x", "", "x", {Op::removed(""), Op::added("x")}},
      {"disjoint", "a", "b", {Op::removed("a"), Op::added("b")}},
      {"changed last", "a\nb", "a\nc", {Op::same("a"), Op::removed("b"), Op::added("c")}},
      {"removed middle", "a\nb\nc", "a\nc", {Op::same("a"), Op::removed("b"), Op::same("c")}},
      {"added middle", "a\nc", "a\nb\nc", {Op::same("a"), Op::added("b"), Op::same("c")}},
      {"trailing line feed", "a\n", "a", {Op::same("a"), Op::removed("")}},
      {"disjoint blocks", "a\nb", "c\nd",
       {Op::removed("a"), Op::removed("b"), Op::added("c"), Op::added("d")}},
      // Precomposed é against e + combining acute: equal lines, first form kept.
      {"canonical equivalence", "caf\u00e9", "cafe\u0301", {Op::same("caf\u00e9")}},
      // CR LF: the CR stays on its line, so it differs from a bare LF line.
      {"crlf", "a\r\nb", "a\nb", {Op::removed("a\r"), Op::added("a"), Op::same("b")}},
      {"case matters", "A", "a", {Op::removed("A"), Op::added("a")}},
      {"repeats", "x", "x\nx", {Op::same("x"), Op::added("x")}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(LineDiff::diff(c.first, c.second, 2000), c.expected) << c.name;
  }
}

TEST(LineDiff, OneChangedLineInAThousand) {
  const auto ops = LineDiff::diff(numbered(1000), numbered(1000, 500), 2000);
  ASSERT_EQ(ops.size(), 1001u);
  for (int i = 0; i < 500; ++i) EXPECT_EQ(ops[i], Op::same("line " + std::to_string(i)));
  EXPECT_EQ(ops[500], Op::removed("line 500"));
  EXPECT_EQ(ops[501], Op::added("changed 500"));
  for (int i = 501; i < 1000; ++i) EXPECT_EQ(ops[i + 1], Op::same("line " + std::to_string(i)));
}

TEST(LineDiff, Cap) {
  const std::vector<Op> tooLong = {Op::removed("(too long to compare: more than 2000 lines)")};
  EXPECT_EQ(LineDiff::diff(numbered(2001), "x", 2000), tooLong);
  EXPECT_EQ(LineDiff::diff("x", numbered(2001), 2000), tooLong);
  // Exactly at the cap is compared.
  const auto atCap = LineDiff::diff(numbered(2000), numbered(2000), 2000);
  EXPECT_EQ(atCap.size(), 2000u);
  EXPECT_EQ(atCap.back(), Op::same("line 1999"));
  EXPECT_EQ(LineDiff::diff("", "", 0),
            std::vector<Op>{Op::removed("(too long to compare: more than 0 lines)")});
}

TEST(LineDiff, InvalidUtf8IsShownRepaired) {
  const auto ops = LineDiff::diff("a\xff", "a\xff", 10);
  EXPECT_EQ(ops, std::vector<Op>{Op::same("a\uFFFD")});
}
