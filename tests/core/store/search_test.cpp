#include <gtest/gtest.h>

#include "tests/core/store/SearchOracle.h"
#include "tests/core/store/StoreTesting.h"

#include <set>

using namespace vd;
using namespace vd::testing;

namespace {

class ClipStoreSearch : public ::testing::Test {
 protected:
  TempDir dir;
  ClipStore store{dir.file("history.db"), fixtureKey(), ClipStore::Tokenizer::trigram};

  std::vector<std::string> found(std::string_view query, const ClipFilter& filter = {}) {
    std::vector<std::string> out;
    for (const auto& r : store.search(query, filter, 200)) out.push_back(r.text);
    return out;
  }
};

using Texts = std::vector<std::string>;

}  // namespace

TEST_F(ClipStoreSearch, ExpressionFollowsTheTokenizer) {
  struct Case {
    const char* query;
    std::optional<std::string> expression;
  };
  const Case cases[] = {
      {"tea cup", "\"tea\" \"cup\""},
      {"tea cu", std::nullopt},
      {"ab", std::nullopt},
      {"", std::nullopt},
      {"say \"hi\"", "\"say\" \"\"\"hi\"\"\""},
      {"tea\tcup\nmug\u2003jar", "\"tea\" \"cup\" \"mug\" \"jar\""},
      {"NEAR(ab cd)", "\"NEAR(ab\" \"cd)\""},
      {"NEAR(a b)", std::nullopt},
      {"Köln", "\"Köln\""},
      {"e\u0301e\u0301", std::nullopt},  // two characters, four code points
  };
  for (const auto& c : cases) {
    EXPECT_EQ(store.ftsExpression(c.query), c.expression) << c.query;
  }
}

TEST_F(ClipStoreSearch, IndexAndPatternFallbackMatchLiterally) {
  const char* texts[] = {
      "tea cup on the table",
      "100% sure",
      "snake_case_name",
      "C:\\Users\\me",
      "she said \"hello\" twice",
      "apples AND oranges",
      "NEAR the river (north)",
      "column:value pair",
      "Ab",
      "cupboard",
      "a pot of tea",
  };
  Date t = 1;
  for (const char* text : texts) store.insert(textClip(text, t++), false);

  struct Case {
    const char* query;
    Texts expected;
  };
  const Case cases[] = {
      {"tea", {"a pot of tea", "tea cup on the table"}},
      {"tea cup", {"tea cup on the table"}},
      {"cup tea", {"tea cup on the table"}},
      {"TEA", {"a pot of tea", "tea cup on the table"}},
      {"tea cu", {"tea cup on the table"}},
      {"ab", {"Ab", "tea cup on the table"}},
      {"a", {"a pot of tea", "cupboard", "Ab", "column:value pair", "NEAR the river (north)",
             "apples AND oranges", "she said \"hello\" twice", "snake_case_name",
             "tea cup on the table"}},
      {"%", {"100% sure"}},
      {"0%", {"100% sure"}},
      {"_", {"snake_case_name"}},
      {"e_c", {"snake_case_name"}},
      {"\\", {"C:\\Users\\me"}},
      {":\\U", {"C:\\Users\\me"}},
      {"\"", {"she said \"hello\" twice"}},
      {"\"hello\"", {"she said \"hello\" twice"}},
      {"AND", {"apples AND oranges"}},
      {"AND oranges", {"apples AND oranges"}},
      {"NEAR", {"NEAR the river (north)"}},
      {"(north)", {"NEAR the river (north)"}},
      {"(", {"NEAR the river (north)"}},
      {"column:value", {"column:value pair"}},
      {"col:", {}},
      {"mn:v", {"column:value pair"}},
      {"OR NOT", {}},
      {"  \n tea \t", {"a pot of tea", "tea cup on the table"}},
      {"nothing like this", {}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(found(c.query), c.expected) << "query: " << c.query;
  }
}

TEST_F(ClipStoreSearch, NewestFirstWithTheHigherIdOnTies) {
  const auto a = store.insert(textClip("same time a", 50), false);
  const auto b = store.insert(textClip("same time b", 50), false);
  const auto older = store.insert(textClip("older", 10), false);
  const auto newer = store.insert(textClip("newer", 90), false);
  std::vector<std::int64_t> ids;
  for (const auto& r : store.search("   ", {}, 10)) ids.push_back(r.id);
  EXPECT_EQ(ids, (std::vector<std::int64_t>{newer, b, a, older}));
  EXPECT_EQ(store.search("", {}, 2).size(), 2u);
}

TEST_F(ClipStoreSearch, SecretIsFoundByTagsAndSourceButNotByText) {
  auto secret = textClip("password=Tr0ub4dor");
  secret.secret = true;
  secret.sourceName = "Terminal";
  secret.tags = {"credentials"};
  store.insert(secret, false);
  EXPECT_EQ(found("Tr0ub4dor"), Texts{});
  EXPECT_EQ(found("pa"), Texts{});
  EXPECT_EQ(found("credentials"), Texts{"password=Tr0ub4dor"});
  EXPECT_EQ(found("Terminal"), Texts{"password=Tr0ub4dor"});
}

TEST_F(ClipStoreSearch, FiltersHoldTogether) {
  auto r1 = textClip("alpha text", 1);
  r1.sourceApp = "editor";
  r1.tags = {"Work"};
  const auto id1 = store.insert(r1, false);
  auto r2 = textClip("alpha code", 2, ClipKind::code);
  r2.sourceApp = "editor";
  r2.pinned = true;
  r2.tags = {"work"};
  const auto id2 = store.insert(r2, false);
  auto r3 = textClip("alpha link", 3, ClipKind::url);
  r3.sourceApp = "browser";
  r3.tags = {"work"};
  store.insert(r3, false);
  const auto board = store.createBoard("Board");
  store.add(id1, board);
  store.add(id2, board);

  ClipFilter kinds{.kinds = {ClipKind::code, ClipKind::url}};
  EXPECT_EQ(found("", kinds), (Texts{"alpha link", "alpha code"}));
  EXPECT_EQ(found("", {.app = "editor"}), (Texts{"alpha code", "alpha text"}));
  EXPECT_EQ(found("", {.pinnedOnly = true}), Texts{"alpha code"});
  EXPECT_EQ(found("", {.boardID = board}), (Texts{"alpha code", "alpha text"}));
  EXPECT_EQ(found("", {.tag = "work"}), (Texts{"alpha link", "alpha code"}));
  EXPECT_EQ(found("", {.tag = "Work"}), Texts{"alpha text"});
  EXPECT_EQ(found("", {.tag = "wor"}), Texts{});
  EXPECT_EQ(found("alpha", {.kinds = {ClipKind::code, ClipKind::url}, .app = "editor",
                            .boardID = board, .tag = "work"}),
            Texts{"alpha code"});
  EXPECT_EQ(found("link", {.app = "editor"}), Texts{});
  EXPECT_EQ(found("", {.app = "'; DROP TABLE clips; --"}), Texts{});
  EXPECT_EQ(store.count(), 3);
}

TEST_F(ClipStoreSearch, SearchTextJoinsTheNonEmptyParts) {
  ClipRecord r = textClip("tea");
  r.tags = {"urgent", "work"};
  r.sourceName = "Notes";
  EXPECT_EQ(ClipStore::searchText(r), "tea\n#urgent #work\nNotes");
  r.title = "Title";
  r.ocr = "ocr";
  r.note = "note";
  EXPECT_EQ(ClipStore::searchText(r), "tea\nTitle\nocr\nnote\n#urgent #work\nNotes");
  r.secret = true;
  EXPECT_EQ(ClipStore::searchText(r), "ocr\nnote\n#urgent #work\nNotes");
  EXPECT_EQ(ClipStore::searchText({}), "");
  EXPECT_EQ(ClipStore::searchText(textClip(std::string("a\0b", 3))), "a b");
}

TEST_F(ClipStoreSearch, CommonAndRareTermsListTheSameWayNewestFirst) {
  // More matches than one page of the list, with created times out of id
  // order, as de-duplication leaves them.
  std::vector<std::pair<Date, std::int64_t>> expected;
  store.transaction([&] {
    for (int i = 0; i < 1100; ++i) {
      const Date created = (i * 7919) % 5000;
      const auto id = store.insert(textClip("common word " + std::to_string(i) +
                                                (i % 50 == 0 ? " rare" : ""),
                                            created),
                                   false);
      expected.emplace_back(created, id);
    }
  });
  const auto top = [&](bool rareOnly, std::size_t limit) {
    std::vector<std::pair<Date, std::int64_t>> all;
    for (const auto& e : expected) {
      if (!rareOnly || store.clip(e.second)->text.ends_with(" rare")) all.push_back(e);
    }
    std::sort(all.rbegin(), all.rend());
    std::vector<std::int64_t> ids;
    for (std::size_t i = 0; i < std::min(limit, all.size()); ++i) ids.push_back(all[i].second);
    return ids;
  };
  const auto ids = [&](std::string_view query) {
    std::vector<std::int64_t> out;
    for (const auto& r : store.search(query, {}, 200)) out.push_back(r.id);
    return out;
  };
  EXPECT_EQ(ids("common"), top(false, 200));
  EXPECT_EQ(ids("rare"), top(true, 200));
  EXPECT_EQ(ids("common rare"), top(true, 200));
  EXPECT_EQ(store.search("common", {.kinds = {ClipKind::code}}, 200).size(), 0u);
}

// One- and two-character queries are answered from the index's vocabulary
// where they are rare; whatever answers, the result is the pattern match's,
// including for the terms that have caught character counting out before.
TEST_F(ClipStoreSearch, ShortQueriesMatchExactlyAsThePattern) {
  const std::vector<std::string> texts = {
      "Straße", "STRASSE", "caf\u00e9", "cafe\u0301", "na\u00efve", "\u00c4rger", "\u00e4rger",
      "\U0001F600 grin", "x\U0001F600y", "\u65e5\u672c\u8a9e\u30c6\u30ad\u30b9\u30c8", "a", "Ab",
      "ends with qz", "qz", "e\u0301", "\u0301 alone", "Kelvin \u212a", "\u0130stanbul", "\u01c5",
      "tab\there", "100%", "snake_case"};
  Date t = 1;
  for (const auto& text : texts) store.insert(textClip(text, t++), false);
  // Many clips holding one common pair, so that term takes the scan.
  store.transaction([&] {
    for (int i = 0; i < 1200; ++i) store.insert(textClip("common zx filler " + std::to_string(i), t++), false);
  });
  std::set<std::string> queries = {"\u0301", "\U0001F600", "\U0001F600y", "x\U0001F600",
                                   "\u00c9", "\u00e9", "E", "ss", "SS", "\u00df", "K", "k",
                                   "\u212a", "i", "I", "\u0130", "zx", "ZX", "%", "_", "\\",
                                   "\xed\xa0\xbd\xed\xb8\x80", "\xed\xa0\xbd", "\t", "b\t"};
  for (const auto& text : texts) {
    for (std::size_t pos = 0; pos < text.size();) {
      std::size_t one = pos;
      UnicodeText::decode(text, one);
      queries.insert(text.substr(pos, one - pos));
      std::size_t two = one;
      if (two < text.size()) {
        UnicodeText::decode(text, two);
        queries.insert(text.substr(pos, two - pos));
        queries.insert(SearchOracle::lower(text.substr(pos, two - pos)));
      }
      pos = one;
    }
  }
  const SearchOracle oracle(store);
  for (const auto& q : queries) {
    for (int limit : {3, 200}) {
      EXPECT_EQ(idsOf(store.search(q, {}, limit)), oracle.ids(q, {}, limit))
          << ::testing::PrintToString(q) << " limit " << limit;
    }
    EXPECT_EQ(idsOf(store.search(q, {.kinds = {ClipKind::text}}, 200)),
              oracle.ids(q, {.kinds = {ClipKind::text}}, 200));
  }
}

// A very long query with short words in it is matched by the pattern on the
// whole query, and found.
TEST_F(ClipStoreSearch, LongPatternQueriesMatchExactly) {
  std::string text;
  for (int i = 0; text.size() < 12000; ++i) text += "w" + std::to_string(i % 97) + " a ";
  const auto id = store.insert(textClip(text, 5), false);
  store.insert(textClip(text.substr(1000), 6), false);
  store.insert(textClip("nothing alike", 7), false);
  const SearchOracle oracle(store);
  for (const std::string q : {text.substr(0, 10000), text.substr(500, 10000),
                              text.substr(0, 9999) + "\u0301", std::string(10000, 'a')}) {
    EXPECT_EQ(idsOf(store.search(q, {}, 200)), oracle.ids(q, {}, 200)) << q.substr(0, 20);
  }
  EXPECT_EQ(store.search(text.substr(0, 10000), {}, 200).back().id, id);
}
