#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <string>
#include <vector>

#include <unicode/brkiter.h>
#include <unicode/utext.h>

#include "core/text/Graphemes.h"
#include "core/text/UnicodeText.h"

using namespace vd;

namespace {

std::vector<std::size_t> icuBoundaries(const std::string& s) {
  UErrorCode status = U_ZERO_ERROR;
  std::unique_ptr<icu::BreakIterator> bi(icu::BreakIterator::createCharacterInstance(icu::Locale::getRoot(), status));
  UText* ut = utext_openUTF8(nullptr, s.data(), static_cast<int64_t>(s.size()), &status);
  bi->setText(ut, status);
  std::vector<std::size_t> out;
  for (int32_t b = bi->first(); b != icu::BreakIterator::DONE; b = bi->next()) out.push_back(static_cast<std::size_t>(b));
  utext_close(ut);
  return out;
}

}  // namespace

// The ASCII shortcut must never disagree with the Unicode rules, whichever
// neighbours a character has: marks, a prefix that joins what follows,
// CR LF, emoji sequences, flags.
TEST(Graphemes, AgreeWithTheUnicodeRulesBothWays) {
  const std::vector<std::string> palette = {
      "a", " ", "\r", "\n", "\t", "1", "\u0301", "\u0600", "\u200d", "👍", "🏽", "🇩", "🇪", "é", "\u0915\u094d",
      "\u1100", "\u1161", "\u11a8", ",", "{", "\u0903", "日", "Ω", "\u0085", "\u2028",
      "\U0001F3FB", "\u00a0"};
  std::mt19937 rng(7);
  for (int round = 0; round < 3000; ++round) {
    std::string s;
    const int n = 1 + static_cast<int>(rng() % 12);
    for (int i = 0; i < n; ++i) s += palette[rng() % palette.size()];
    const std::vector<std::size_t> expected = icuBoundaries(s);
    std::vector<std::size_t> forward;
    Graphemes g(s);
    for (std::size_t pos = 0; pos != Graphemes::npos; pos = g.after(pos)) forward.push_back(pos);
    ASSERT_EQ(forward, expected) << s;
    std::vector<std::size_t> backward;
    Graphemes h(s);
    for (std::size_t pos = s.size(); pos != Graphemes::npos; pos = h.before(pos)) backward.insert(backward.begin(), pos);
    ASSERT_EQ(backward, expected) << s;
  }
}

TEST(UnicodeText, Basics) {
  EXPECT_EQ(UnicodeText::characterCount("👍🏽e\u0301\r\n🇩🇪"), 4u);
  EXPECT_EQ(UnicodeText::characterCount(""), 0u);
  EXPECT_TRUE(UnicodeText::isValidUtf8("é👍"));
  for (const char* bad : {"\xff", "\xc3", "\xed\xa0\x80", "\xc0\xaf", "\xf4\x90\x80\x80", "a\x80"}) {
    EXPECT_FALSE(UnicodeText::isValidUtf8(bad)) << bad;
  }
  EXPECT_EQ(UnicodeText::repaired("a\xffz"), "a\uFFFDz");
  EXPECT_EQ(UnicodeText::lines(""), std::vector<std::string_view>{""});
  EXPECT_EQ(UnicodeText::lines("a\r\nb\n"), (std::vector<std::string_view>{"a\r", "b", ""}));
}
