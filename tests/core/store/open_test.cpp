#include <gtest/gtest.h>

#include "core/store/SqliteStatement.h"
#include "tests/core/store/StoreTesting.h"

using namespace vd;
using namespace vd::testing;

namespace {

std::string columns(RawDb& db) {
  return db.value("SELECT group_concat(name, ',') FROM pragma_table_info('clips')");
}

constexpr const char* kAllColumns =
    "id,kind,created,app,appname,text,thumb,blob,size,pinned,secret,expires,original,note,ocr,"
    "meta,fp,search,title,titlesrc,seq";
// A file whose title columns were added late has them after the sequence.
constexpr const char* kLateTitleColumns =
    "id,kind,created,app,appname,text,thumb,blob,size,pinned,secret,expires,original,note,ocr,"
    "meta,fp,search,seq,title,titlesrc";

}  // namespace

TEST(ClipStoreOpen, NewPlainFileHasTheSchemaAndVersion) {
  TempDir dir;
  const auto path = dir.file("history.db");
  { ClipStore store(path, std::nullopt, ClipStore::Tokenizer::trigram); }
  RawDb db(path);
  EXPECT_EQ(columns(db), kAllColumns);
  EXPECT_EQ(db.value("PRAGMA user_version"), "4");
  EXPECT_EQ(db.value("PRAGMA journal_mode"), "wal");
  EXPECT_EQ(db.value("SELECT group_concat(name, ',') FROM (SELECT name FROM sqlite_master "
                     "WHERE name NOT LIKE 'sqlite_%' AND name NOT LIKE 'clips_fts_%' "
                     "ORDER BY rowid)"),
            "clips,clips_created,clips_fp,clips_app,tags,boards,board_clips,queue,snippets,clips_seq,"
            "clips_fts,clips_ai,clips_ad,clips_au");
  EXPECT_NE(db.value("SELECT sql FROM sqlite_master WHERE name = 'clips_fts'").find("trigram"),
            std::string::npos);
}

TEST(ClipStoreOpen, ReopenKeepsDataAndSchema) {
  TempDir dir;
  const auto path = dir.file("history.db");
  for (int round = 0; round < 3; ++round) {
    ClipStore store(path, fixtureKey(), ClipStore::Tokenizer::trigram);
    store.insert(textClip("round " + std::to_string(round), round), false);
    EXPECT_EQ(store.count(), round + 1);
    EXPECT_EQ(store.search("round", {}, 10).size(), static_cast<std::size_t>(round + 1));
  }
  RawDb db(path, fixtureKey());
  EXPECT_EQ(columns(db), kAllColumns);
  EXPECT_EQ(db.value("PRAGMA user_version"), "4");
  EXPECT_EQ(db.value("SELECT count(*) FROM sqlite_master WHERE name = 'clips_fts'"), "1");
}

// Only "the column is there already" is an expected failure of the column
// additions. Any other (here: another program holds the write lock for
// longer than the store waits) stops the open, and the file keeps its old
// version and layout until an open can finish the job.
TEST(ClipStoreOpen, MigrationThatCannotWriteFailsAndLeavesTheVersion) {
  TempDir dir;
  const auto path = dir.file("history.db");
  {
    ClipStore store(path, fixtureKey(), ClipStore::Tokenizer::trigram);
    store.insert(textClip("old clip", 5), false);
  }
  {
    RawDb db(path, fixtureKey());
    db.exec("ALTER TABLE clips DROP COLUMN titlesrc; ALTER TABLE clips DROP COLUMN title; "
            "PRAGMA user_version = 1;");
  }
  {
    RawDb holder(path, fixtureKey());
    holder.exec("BEGIN IMMEDIATE; UPDATE clips SET note = 'held';");
    try {
      ClipStore store(path, fixtureKey(), ClipStore::Tokenizer::trigram);
      ADD_FAILURE() << "opened while the migration could not write";
    } catch (const ClipStoreError& e) {
      EXPECT_EQ(e.kind(), ClipStoreError::Kind::sql);
      EXPECT_EQ(e.sentence(), "database is locked");
    }
    holder.exec("ROLLBACK");
    EXPECT_EQ(holder.value("PRAGMA user_version"), "1");
    EXPECT_EQ(columns(holder).find("title"), std::string::npos);
  }
  ClipStore store(path, fixtureKey(), ClipStore::Tokenizer::trigram);
  EXPECT_EQ(store.clip(1)->text, "old clip");
  RawDb db(path, fixtureKey());
  EXPECT_EQ(columns(db), kLateTitleColumns);
  EXPECT_EQ(db.value("PRAGMA user_version"), "4");
}

TEST(ClipStoreOpen, MigrationAddsTitleColumnsToAnOldFile) {
  TempDir dir;
  const auto path = dir.file("history.db");
  // A file of the first release: the same schema without the title columns.
  {
    ClipStore store(path, std::nullopt, ClipStore::Tokenizer::trigram);
    store.insert(textClip("old clip", 5), false);
  }
  {
    RawDb db(path);
    db.exec("ALTER TABLE clips DROP COLUMN titlesrc; ALTER TABLE clips DROP COLUMN title; "
            "PRAGMA user_version = 1;");
    ASSERT_EQ(columns(db).find("title"), std::string::npos);
  }
  ClipStore store(path, std::nullopt, ClipStore::Tokenizer::trigram);
  auto old = store.clip(1);
  ASSERT_TRUE(old);
  EXPECT_EQ(old->text, "old clip");
  EXPECT_EQ(old->title, "");
  EXPECT_EQ(old->titleSource, "");
  EXPECT_TRUE(store.setTitle(1, "Old", "rule"));
  EXPECT_EQ(store.clip(1)->title, "Old");
  EXPECT_EQ(store.search("old", {}, 10).size(), 1u);
  RawDb db(path);
  EXPECT_EQ(columns(db), kLateTitleColumns);
  EXPECT_EQ(db.value("PRAGMA user_version"), "4");
}

TEST(ClipStoreOpen, KeyOfAnyOtherLengthIsRefusedBeforeTheFileIsTouched) {
  TempDir dir;
  const auto path = dir.file("history.db");
  for (std::size_t size : {0, 1, 16, 31, 33, 64}) {
    try {
      ClipStore store(path, Bytes(size, 7), ClipStore::Tokenizer::trigram);
      ADD_FAILURE() << "a key of " << size << " bytes was accepted";
    } catch (const ClipStoreError& e) {
      EXPECT_EQ(e.kind(), ClipStoreError::Kind::open);
    }
    EXPECT_FALSE(std::filesystem::exists(path)) << size;
  }
}

TEST(ClipStoreOpen, UnopenablePathThrowsOpenWithTheLibraryMessage) {
  TempDir dir;
  try {
    ClipStore store(dir.file("missing/folder/history.db"), std::nullopt,
                    ClipStore::Tokenizer::trigram);
    FAIL();
  } catch (const ClipStoreError& e) {
    EXPECT_EQ(e.kind(), ClipStoreError::Kind::open);
    EXPECT_EQ(e.sentence(), "unable to open database file");
  }
}

// A file that is not a database, opened with or without a key, is refused
// with the one sentence and left exactly as it was.
TEST(ClipStoreOpen, ForeignFileIsUnreadableAndUntouched) {
  const std::string contents[] = {
      std::string("just some notes, not a database\n"),
      std::string(8192, '\xa5'),
      std::string("SQLite format 3") + std::string(4096 - 15, '\x01'),
  };
  for (const auto& bytes : contents) {
    for (bool keyed : {false, true}) {
      if (keyed && !cipherAvailable()) continue;
      TempDir dir;
      const auto path = dir.file("history.db");
      writeFile(path, bytes);
      try {
        ClipStore store(path, keyed ? std::optional(fixtureKey()) : std::nullopt,
                        ClipStore::Tokenizer::trigram);
        ADD_FAILURE() << "a foreign file opened";
      } catch (const ClipStoreError& e) {
        EXPECT_EQ(e.kind(), ClipStoreError::Kind::open);
        EXPECT_EQ(e.sentence(), "cannot read the database (wrong key?)");
      }
      EXPECT_EQ(readFile(path), bytes);
    }
  }
}

TEST(ClipStoreOpen, WrongKeyIsUnreadableAndLeavesTheFileAlone) {
  if (!cipherAvailable()) GTEST_SKIP() << "no encrypting VFS linked";
  TempDir dir;
  const auto path = dir.file("history.db");
  {
    ClipStore store(path, fixtureKey(), ClipStore::Tokenizer::trigram);
    store.insert(textClip("the secret recipe"), false);
  }
  const std::string before = readFile(path);
  EXPECT_EQ(before.find("the secret recipe"), std::string::npos);
  EXPECT_NE(before.substr(0, 15), "SQLite format 3");
  for (const auto& key : {std::optional(otherKey()), std::optional<Bytes>()}) {
    try {
      ClipStore store(path, key, ClipStore::Tokenizer::trigram);
      ADD_FAILURE() << "opened with the wrong key";
    } catch (const ClipStoreError& e) {
      EXPECT_EQ(e.kind(), ClipStoreError::Kind::open);
      EXPECT_EQ(e.sentence(), "cannot read the database (wrong key?)");
    }
    EXPECT_EQ(readFile(path), before);
  }
  ClipStore store(path, fixtureKey(), ClipStore::Tokenizer::trigram);
  EXPECT_EQ(store.search("recipe", {}, 10).size(), 1u);
}

TEST(ClipStoreOpen, DamagedFirstPageIsUnreadableAndUntouched) {
  if (!cipherAvailable()) GTEST_SKIP() << "no encrypting VFS linked";
  TempDir dir;
  const auto path = dir.file("history.db");
  { ClipStore store(path, fixtureKey(), ClipStore::Tokenizer::trigram); }
  std::string bytes = readFile(path);
  ASSERT_GT(bytes.size(), 200u);
  bytes[120] = static_cast<char>(bytes[120] ^ 0x01);
  writeFile(path, bytes);
  EXPECT_THROW(ClipStore(path, fixtureKey(), ClipStore::Tokenizer::trigram), ClipStoreError);
  EXPECT_EQ(readFile(path), bytes);
}

TEST(ClipStoreOpen, OnlyTheFirstStatementOfATextRuns) {
  TempDir dir;
  RawDb db(dir.file("raw.db"));
  db.exec("CREATE TABLE t(x)");
  SqliteStatement stmt(db.get(), "INSERT INTO t VALUES(1); INSERT INTO t VALUES(2);");
  stmt.run();
  EXPECT_EQ(db.value("SELECT group_concat(x) FROM t"), "1");
}

TEST(ClipStoreOpen, BlobsAndTextsAreStoredWhole) {
  TempDir dir;
  const auto path = dir.file("history.db");
  const std::string withNul("a\0b\0", 4);
  {
    ClipStore store(path, std::nullopt, ClipStore::Tokenizer::trigram);
    auto r = textClip(withNul);
    r.thumbnail = Bytes{};
    const auto id = store.insert(r, false);
    auto back = store.clip(id);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->text, withNul);
    ASSERT_TRUE(back->thumbnail);
    EXPECT_TRUE(back->thumbnail->empty());
  }
  RawDb db(path);
  EXPECT_EQ(db.value("SELECT typeof(thumb) || ' ' || length(thumb) FROM clips"), "blob 0");
  EXPECT_EQ(db.value("SELECT length(CAST(text AS BLOB)) || ' ' || size FROM clips"), "4 4");
}

TEST(ClipStoreOpen, ExecRunsEveryStatementAndReportsFailure) {
  TempDir dir;
  ClipStore store(dir.file("history.db"), std::nullopt, ClipStore::Tokenizer::trigram);
  const auto id = store.insert(textClip("x"), false);
  store.exec("UPDATE clips SET meta = 'a' WHERE id = " + std::to_string(id) +
             "; UPDATE clips SET meta = meta || 'b' WHERE id = " + std::to_string(id) + ";");
  EXPECT_EQ(store.clip(id)->meta, "ab");
  try {
    store.exec("SELECT * FROM nowhere");
    FAIL();
  } catch (const ClipStoreError& e) {
    EXPECT_EQ(e.kind(), ClipStoreError::Kind::sql);
    EXPECT_EQ(e.sentence(), "no such table: nowhere");
  }
}

TEST(ClipStoreOpen, TransactionCommitsOrRollsBack) {
  TempDir dir;
  ClipStore store(dir.file("history.db"), std::nullopt, ClipStore::Tokenizer::trigram);
  store.transaction([&] { store.insert(textClip("kept"), false); });
  EXPECT_THROW(store.transaction([&] {
    store.insert(textClip("dropped"), false);
    throw ClipStoreError::sql("stop");
  }),
               ClipStoreError);
  EXPECT_EQ(store.count(), 1);
  EXPECT_EQ(store.search("", {}, 10).front().text, "kept");
}

TEST(ClipStoreOpen, WordTokenizerMatchesPrefixesWithoutDiacritics) {
  TempDir dir;
  ClipStore store(dir.file("history.db"), std::nullopt, ClipStore::Tokenizer::unicode61Prefix);
  store.insert(textClip("Grüße aus Köln"), false);
  store.insert(textClip("Kolumne"), false);
  EXPECT_EQ(store.search("kol", {}, 10).size(), 2u);
  EXPECT_EQ(store.search("koln aus", {}, 10).size(), 1u);
  EXPECT_EQ(store.search("us", {}, 10).size(), 0u);
  EXPECT_EQ(store.ftsExpression("a \"b"), "\"a\"* \"\"\"b\"*");
}
