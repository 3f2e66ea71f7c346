#include <gtest/gtest.h>

#include "tests/core/store/StoreTesting.h"

using namespace vd;
using namespace vd::testing;

// A history written by the reference encrypted-SQLite tool must open and
// read back as its README describes.
TEST(ClipStoreFixture, ReadsTheSharedHistory) {
  if (!cipherAvailable()) GTEST_SKIP() << "no encrypting VFS linked";
  TempDir dir;
  const auto path = dir.file("history.db");
  std::filesystem::copy_file(VD_SOURCE_DIR "/tests/data/sqlcipher4/history.db", path);
  std::filesystem::permissions(path, std::filesystem::perms::owner_read |
                                         std::filesystem::perms::owner_write);

  ClipStore store(path, fixtureKey(), ClipStore::Tokenizer::trigram);
  EXPECT_EQ(store.count(), 3);
  auto c1 = store.clip(1);
  ASSERT_TRUE(c1);
  EXPECT_EQ(c1->kind, ClipKind::text);
  EXPECT_EQ(c1->text, "Grüße aus Köln");
  EXPECT_EQ(c1->sourceApp, "org.gnome.TextEditor");
  EXPECT_EQ(c1->sourceName, "Text Editor");
  EXPECT_EQ(c1->created, 1766300000.0);
  auto c2 = store.clip(2);
  ASSERT_TRUE(c2);
  EXPECT_EQ(c2->kind, ClipKind::url);
  EXPECT_EQ(c2->text, "https://example.org/docs?page=2");
  EXPECT_TRUE(c2->pinned);
  EXPECT_EQ(c2->tags, (std::vector<std::string>{"docs", "work"}));
  EXPECT_EQ(c2->created, 1766300100.5);
  auto c3 = store.clip(3);
  ASSERT_TRUE(c3);
  EXPECT_EQ(c3->kind, ClipKind::code);
  EXPECT_EQ(c3->text, "for (int i = 0; i < n; ++i) sum += v[i];");
  EXPECT_EQ(c3->created, 1766300200.25);

  EXPECT_EQ(store.boards(), (std::vector<Board>{{1, "Reading", 1}}));
  EXPECT_EQ(store.search("", {.boardID = 1}, 10).front().id, 2);
  std::vector<std::int64_t> queued;
  for (const auto& r : store.queue()) queued.push_back(r.id);
  EXPECT_EQ(queued, (std::vector<std::int64_t>{3, 1}));
  ASSERT_EQ(store.snippets().size(), 1u);
  EXPECT_EQ(store.snippets().front().trigger, ";sig");
  EXPECT_EQ(store.snippets().front().title, "Signature");

  auto hits = store.search("aus Kö", {}, 200);
  ASSERT_EQ(hits.size(), 1u);
  EXPECT_EQ(hits.front().id, 1);
  hits = store.search("Köln", {}, 200);
  ASSERT_EQ(hits.size(), 1u);
  EXPECT_EQ(hits.front().id, 1);

  // It stays writable under the same key.
  const auto id = store.insert(textClip("added later", 1766300300), true);
  EXPECT_EQ(store.search("later", {}, 10).front().id, id);
}
