#include <gtest/gtest.h>

#include "tests/core/store/StoreTesting.h"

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
