#include <gtest/gtest.h>

#include "tests/core/store/StoreTesting.h"

using namespace vd;
using namespace vd::testing;

// Texts that have broken stores before: none may crash, change the schema or
// come back different.
TEST(ClipStoreHostile, TextsComeBackByteExactAndTheDatabaseStaysIntact) {
  // A megabyte of word-like text with short words in it.
  std::string big;
  std::uint32_t seed = 12345;
  const auto next = [&] { return (seed = seed * 1103515245u + 12345u) >> 16; };
  while (big.size() < (1u << 20)) {
    for (auto len = 1 + next() % 9; len > 0; --len) big += static_cast<char>('a' + next() % 26);
    big += ' ';
  }
  const std::string texts[] = {
      "'",
      "\"",
      "''\"\"",
      "'; DROP TABLE clips; --",
      "\"); DELETE FROM clips; --",
      std::string("nul\0inside", 10),
      std::string("\0", 1),
      std::string("\0\0\0abc", 6),
      "\xff\xfe\xfd",
      "broken \xc3 utf8 \xe2\x82",
      "\xed\xa0\x80 surrogate",
      "%_\\%_\\",
      "NEAR(\"a\" \"b\", 2) OR col:x AND NOT y*",
      "^start",
      "\u200b\u00a0\u3000",
      big,
  };
  TempDir dir;
  const auto path = dir.file("history.db");
  ClipStore store(path, fixtureKey(), ClipStore::Tokenizer::trigram);
  const auto anchor = store.insert(textClip("anchor clip"), false);
  std::vector<std::int64_t> ids;
  Date t = 10;
  for (const auto& text : texts) {
    const bool small = text.size() < 4096;
    auto r = textClip(text, t++);
    r.note = small ? text : "";
    r.tags = {small ? text : "big"};
    const auto id = store.insert(r, true);
    ids.push_back(id);
    store.addTag(id, r.tags[0] + "!");
    auto back = store.clip(id);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->text, text);
    EXPECT_EQ(back->note, r.note);
    ASSERT_EQ(back->tags.size(), 2u);
    EXPECT_EQ(back->tags[0], r.tags[0]);
    try {
      EXPECT_FALSE(store.search(text, {}, 200).empty()) << ::testing::PrintToString(text.substr(0, 40));
    } catch (const ClipStoreError& e) {
      // Only a pattern beyond the library's length limit may be refused.
      EXPECT_GT(text.size(), 50000u) << e.what();
    }
    EXPECT_NO_THROW(store.search(text.substr(0, 2), {}, 200));
    EXPECT_EQ(store.search("", {.tag = r.tags[0]}, 200).size(), 1u);
    store.setTitle(id, text, "rule");
    EXPECT_EQ(store.clip(id)->title, text);
    EXPECT_EQ(store.createBoard(text), store.createBoard(text));
  }
  // Searches for literal, valid text find what they should.
  EXPECT_EQ(store.search("'; DROP TABLE clips; --", {}, 200).size(), 1u);
  EXPECT_EQ(store.search("%_\\%_\\", {}, 200).size(), 1u);
  EXPECT_EQ(store.search("NEAR(\"a\" \"b\", 2)", {}, 200).size(), 1u);

  // Every row is there, once, and de-duplication recognises each again.
  EXPECT_EQ(store.count(), static_cast<std::int64_t>(std::size(texts)) + 1);
  for (std::size_t i = 0; i < std::size(texts); ++i) {
    EXPECT_EQ(store.insert(textClip(texts[i], 100), true), ids[i]);
  }
  EXPECT_EQ(store.count(), static_cast<std::int64_t>(std::size(texts)) + 1);
  EXPECT_EQ(store.search("anchor", {}, 10).front().id, anchor);
  EXPECT_EQ(store.boards().size(), std::size(texts));
}
