#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "tests/core/store/StoreTesting.h"

using namespace vd;
using namespace vd::testing;

namespace {

class ClipStoreWrites : public ::testing::Test {
 protected:
  TempDir dir;
  ClipStore store{dir.file("history.db"), fixtureKey(), ClipStore::Tokenizer::trigram};

  std::vector<std::string> texts() {
    std::vector<std::string> out;
    for (const auto& r : store.search("", {}, 1000)) out.push_back(r.text);
    return out;
  }
};

}  // namespace

TEST_F(ClipStoreWrites, InsertReadsBackEveryStoredField) {
  ClipRecord r{.id = 99, .kind = ClipKind::url, .created = 1766300100.5,
               .sourceApp = "firefox", .sourceName = "Firefox",
               .text = "https://example.org/a", .thumbnail = Bytes{1, 2, 3},
               .blobHash = std::nullopt, .pinned = true, .secret = false,
               .expires = 1766400000.25, .original = "https://example.org/a?utm_source=x",
               .note = "a note", .ocr = "", .tags = {"work", "docs", "work"},
               .meta = "example.org"};
  const auto id = store.insert(r, true);
  EXPECT_NE(id, 99);
  auto back = store.clip(id);
  ASSERT_TRUE(back);
  ClipRecord expected = r;
  expected.id = id;
  expected.tags = {"docs", "work"};
  EXPECT_EQ(*back, expected);
}

TEST_F(ClipStoreWrites, DedupeMovesTheClipToTheTopAndKeepsWhatItHad) {
  const auto first = store.insert(textClip("same", 10), true);
  store.insert(textClip("other", 20), true);
  store.setPinned(first, true);
  store.addTag(first, "kept");
  ASSERT_TRUE(store.setTitle(first, "My title", "user"));

  auto again = textClip("same", 30);
  again.tags = {"new"};
  again.note = "ignored";
  EXPECT_EQ(store.insert(again, true), first);
  EXPECT_EQ(store.count(), 2);
  auto top = store.search("", {}, 10).front();
  EXPECT_EQ(top.id, first);
  EXPECT_EQ(top.created, 30);
  EXPECT_TRUE(top.pinned);
  EXPECT_EQ(top.tags, std::vector<std::string>{"kept"});
  EXPECT_EQ(top.title, "My title");
  EXPECT_EQ(top.note, "");
}

TEST_F(ClipStoreWrites, DedupeTakesTheNewSourceOnlyWhenItNamesOne) {
  struct Case {
    std::optional<std::string> app, name, wantApp, wantName;
  };
  const Case cases[] = {
      {std::nullopt, std::nullopt, "org.gnome.TextEditor", "Text Editor"},
      {"firefox", "Firefox", "firefox", "Firefox"},
      {"firefox", std::nullopt, "firefox", "Text Editor"},
  };
  for (const auto& c : cases) {
    store.deleteAll(false);
    auto r = textClip("copied");
    r.sourceApp = "org.gnome.TextEditor";
    r.sourceName = "Text Editor";
    const auto id = store.insert(r, true);
    auto again = textClip("copied", 2000);
    again.sourceApp = c.app;
    again.sourceName = c.name;
    EXPECT_EQ(store.insert(again, true), id);
    auto back = store.clip(id);
    EXPECT_EQ(back->sourceApp, c.wantApp);
    EXPECT_EQ(back->sourceName, c.wantName);
  }
}

TEST_F(ClipStoreWrites, WhatIsNeverDeduplicated) {
  auto secret = textClip("hunter2");
  secret.secret = true;
  const auto s1 = store.insert(secret, true);
  const auto s2 = store.insert(secret, true);
  EXPECT_NE(s1, s2);
  // The lookup skips secrets, so the same text copied normally is new.
  const auto plain = store.insert(textClip("hunter2"), true);
  EXPECT_NE(plain, s1);
  EXPECT_NE(plain, s2);
  // Without de-duplication a matching fingerprint still gives a new row.
  EXPECT_NE(store.insert(textClip("hunter2"), false), plain);
  // The kind is part of the fingerprint.
  EXPECT_NE(store.insert(textClip("hunter2", 1, ClipKind::code), true), plain);
  EXPECT_EQ(store.count(), 5);
}

TEST_F(ClipStoreWrites, InsertedTitleIsNeitherStoredNorSearchable) {
  auto r = textClip("plain body");
  r.title = "Quarterly zebra report";
  r.titleSource = "ai";
  const auto id = store.insert(r, false);
  auto back = store.clip(id);
  EXPECT_EQ(back->title, "");
  EXPECT_EQ(back->titleSource, "");
  EXPECT_TRUE(store.search("zebra", {}, 10).empty());
  EXPECT_TRUE(store.search("ze", {}, 10).empty());
  ASSERT_TRUE(store.setTitle(id, "Quarterly zebra report", "ai"));
  EXPECT_EQ(store.search("zebra", {}, 10).size(), 1u);
}

TEST_F(ClipStoreWrites, TitleProtection) {
  struct Case {
    std::string stored, incoming;
    bool written;
  };
  const Case cases[] = {
      {"", "ai", true},         {"", "rule", true},         {"rule", "ai", true},
      {"ai", "rule", true},     {"user", "ai", false},      {"user", "rule", false},
      {"user", "user", true},   {"", "user", true},
  };
  for (const auto& c : cases) {
    const auto id = store.insert(textClip("titled " + c.stored + c.incoming), false);
    if (!c.stored.empty()) {
      ASSERT_TRUE(store.setTitle(id, "first", c.stored));
    }
    EXPECT_EQ(store.setTitle(id, "second", c.incoming), c.written)
        << c.stored << " <- " << c.incoming;
    EXPECT_EQ(store.clip(id)->title, c.written ? "second" : (c.stored.empty() ? "" : "first"));
  }
  auto secret = textClip("sk-live-123");
  secret.secret = true;
  const auto sid = store.insert(secret, false);
  EXPECT_FALSE(store.setTitle(sid, "API key", "user"));
  EXPECT_EQ(store.clip(sid)->title, "");
  EXPECT_FALSE(store.setTitle(424242, "nobody", "user"));
}

TEST_F(ClipStoreWrites, RetentionByKindSparesPinnedAndBoardClips) {
  struct Case {
    std::optional<std::set<ClipKind>> kinds;
    std::vector<std::string> left;
  };
  const Case cases[] = {
      {std::nullopt, {"new text", "old pinned", "old on board"}},
      {std::set<ClipKind>{}, {"new text", "old code", "old text", "old pinned", "old on board"}},
      {std::set<ClipKind>{ClipKind::text},
       {"new text", "old code", "old pinned", "old on board"}},
      {std::set<ClipKind>{ClipKind::code, ClipKind::url},
       {"new text", "old text", "old pinned", "old on board"}},
  };
  for (const auto& c : cases) {
    store.deleteAll(false);
    store.insert(textClip("old on board", 5), false);
    store.add(store.search("old on board", {}, 1).front().id, store.createBoard("B"));
    auto pinned = textClip("old pinned", 6);
    pinned.pinned = true;
    store.insert(pinned, false);
    store.insert(textClip("old text", 7), false);
    store.insert(textClip("old code", 8, ClipKind::code), false);
    store.insert(textClip("new text", 100), false);
    store.deleteOlderThan(50, c.kinds);
    EXPECT_EQ(texts(), c.left);
  }
}

TEST_F(ClipStoreWrites, ClearingKeepsWhatItPromises) {
  auto pinned = textClip("pinned", 1);
  pinned.pinned = true;
  store.insert(pinned, false);
  const auto onBoard = store.insert(textClip("on board", 2), false);
  store.add(onBoard, store.createBoard("Keep"));
  store.insert(textClip("loose", 3), false);

  store.clearHistory();
  EXPECT_EQ(texts(), (std::vector<std::string>{"on board", "pinned"}));
  store.deleteAll(true);
  EXPECT_EQ(texts(), std::vector<std::string>{"pinned"});
  store.deleteAll(false);
  EXPECT_EQ(store.count(), 0);
  EXPECT_EQ(store.boards().front().count, 0);
}

TEST_F(ClipStoreWrites, PurgeExpiredReturnsBlobReferencesAndKeepSpares) {
  const std::string ref = "img:" + std::string(64, 'c');
  auto image = textClip("image", 1, ClipKind::image);
  image.blobHash = ref;
  image.expires = 10;
  store.insert(image, false);
  auto secret = textClip("token", 2);
  secret.expires = 10;
  store.insert(secret, false);
  auto kept = textClip("kept secret", 3);
  kept.expires = 10;
  store.keep(store.insert(kept, false));
  auto later = textClip("later", 4);
  later.expires = 100;
  store.insert(later, false);

  EXPECT_EQ(store.purgeExpired(50), std::vector<std::string>{ref});
  EXPECT_EQ(texts(), (std::vector<std::string>{"later", "kept secret"}));
  EXPECT_TRUE(store.purgeExpired(50).empty());
}

TEST_F(ClipStoreWrites, DeletingAClipRemovesEverythingThatPointsAtIt) {
  const auto id = store.insert(textClip("doomed clip"), false);
  store.addTag(id, "tagged");
  const auto board = store.createBoard("Board");
  store.add(id, board);
  store.enqueue(id);
  store.enqueue(id);
  store.deleteClip(id);
  EXPECT_FALSE(store.clip(id));
  EXPECT_TRUE(store.search("doomed", {}, 10).empty());
  EXPECT_TRUE(store.allTags().empty());
  EXPECT_EQ(store.queueCount(), 0);
  ASSERT_EQ(store.boards().size(), 1u);
  EXPECT_EQ(store.boards().front().count, 0);
  store.deleteClip(id);  // again: nothing happens
}

TEST_F(ClipStoreWrites, FieldWritersKeepTheSearchTextInStep) {
  const auto id = store.insert(textClip("original words"), false);
  store.setNote(id, "remember the milk");
  store.setOCR(id, "scanned invoice");
  store.addTag(id, "groceries");
  store.addTag(id, "groceries");
  EXPECT_EQ(store.clip(id)->tags, std::vector<std::string>{"groceries"});
  for (const char* q : {"milk", "invoice", "#groceries", "original"}) {
    EXPECT_EQ(store.search(q, {}, 10).size(), 1u) << q;
  }
  store.removeTag(id, "groceries");
  EXPECT_TRUE(store.search("groceries", {}, 10).empty());

  store.setText(id, "replacement");
  EXPECT_TRUE(store.search("original", {}, 10).empty());
  EXPECT_EQ(store.search("replacement", {}, 10).size(), 1u);
  // The fingerprint follows the text, so the new text de-duplicates.
  EXPECT_EQ(store.insert(textClip("replacement", 5000), true), id);
  EXPECT_EQ(store.sizesByKind(),
            (std::vector<ClipStore::KindSize>{{ClipKind::text, 1, 11}}));
}

TEST_F(ClipStoreWrites, SmallReads) {
  auto a = textClip("a1");
  a.sourceApp = "org.gnome.TextEditor";
  a.sourceName = "Text Editor";
  a.tags = {"work", "docs"};
  a.thumbnail = Bytes(10, 0);
  store.insert(a, false);
  auto b = textClip("b1", 2, ClipKind::code);
  b.sourceApp = "code";
  b.tags = {"work"};
  store.insert(b, false);
  auto c = textClip("c1", 3, ClipKind::code);
  c.sourceApp = "code";
  store.insert(c, false);
  store.insert(textClip("no app", 4), false);

  EXPECT_EQ(store.count(), 4);
  EXPECT_EQ(store.allTags(), (std::vector<std::string>{"work", "docs"}));
  EXPECT_EQ(store.apps(), (std::vector<ClipStore::App>{{"code", "code", 2},
                                                       {"org.gnome.TextEditor", "Text Editor", 1}}));
  EXPECT_EQ(store.sizesByKind(), (std::vector<ClipStore::KindSize>{{ClipKind::text, 2, 18},
                                                                    {ClipKind::code, 2, 4}}));
  EXPECT_GT(ClipStore::fileSize(dir.file("history.db")), 0);
  EXPECT_EQ(ClipStore::fileSize(dir.file("nothing-here.db")), 0);
}

TEST_F(ClipStoreWrites, WholeHistoryReadsCarryTagsAndBlobs) {
  for (int i = 0; i < 600; ++i) {
    auto r = textClip("clip " + std::to_string(i), i);
    if (i % 3 == 0) r.tags = {"t" + std::to_string(i % 7), "common"};
    if (i % 5 == 0) r.blobHash = "img:" + std::to_string(i);
    store.insert(r, false);
  }
  const auto all = store.allClips();
  ASSERT_EQ(all.size(), 600u);
  for (const auto& r : all) {
    ASSERT_EQ(r, *store.clip(r.id));
  }
  EXPECT_EQ(store.search("", {}, 1000000), all);
  EXPECT_EQ(store.blobReferences().size(), 120u);
}

// A clip, its tags and its search text are one write: when a later part
// fails, nothing of it stays, and a caller's own transaction keeps what it
// did before.
TEST_F(ClipStoreWrites, InsertIsAllOrNothing) {
  store.exec("CREATE TRIGGER refuse_tag BEFORE INSERT ON tags WHEN new.tag = 'refused' "
             "BEGIN SELECT RAISE(ABORT, 'tag refused'); END;");
  auto r = textClip("half written clip");
  r.tags = {"accepted", "refused"};
  EXPECT_THROW(store.insert(r, true), ClipStoreError);
  EXPECT_EQ(store.count(), 0);
  EXPECT_TRUE(store.search("written", {}, 10).empty());
  EXPECT_TRUE(store.search("accepted", {}, 10).empty());
  EXPECT_TRUE(store.allTags().empty());

  store.transaction([&] {
    store.insert(textClip("first of the batch"), false);
    EXPECT_THROW(store.insert(r, false), ClipStoreError);
    store.insert(textClip("last of the batch"), false);
  });
  EXPECT_EQ(texts(), (std::vector<std::string>{"last of the batch", "first of the batch"}));
  EXPECT_TRUE(store.allTags().empty());

  r.tags = {"accepted"};
  const auto id = store.insert(r, true);
  EXPECT_EQ(store.clip(id)->tags, std::vector<std::string>{"accepted"});
  EXPECT_EQ(store.search("accepted", {}, 10).size(), 1u);
}

// Another connection in the middle of a write makes an insert wait for it,
// not fail with "database is locked".
TEST_F(ClipStoreWrites, InsertWaitsForAnotherWriter) {
  store.insert(textClip("before"), true);
  RawDb other(dir.file("history.db"), fixtureKey());
  other.exec("BEGIN IMMEDIATE; UPDATE clips SET note = 'from elsewhere';");
  std::thread release([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    other.exec("COMMIT");
  });
  std::int64_t id = 0;
  EXPECT_NO_THROW(id = store.insert(textClip("while another writes", 2000), true));
  release.join();
  EXPECT_EQ(store.search("", {}, 10).front().id, id);
  EXPECT_EQ(store.clip(1)->note, "from elsewhere");
  // A de-duplicated copy waits the same way.
  other.exec("BEGIN IMMEDIATE; UPDATE clips SET note = 'again';");
  std::thread again([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    other.exec("COMMIT");
  });
  EXPECT_NO_THROW(store.insert(textClip("before", 3000), true));
  again.join();
  EXPECT_EQ(store.search("", {}, 10).front().text, "before");
}
