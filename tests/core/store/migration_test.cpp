#include <gtest/gtest.h>

#include "tests/core/cipher/IndependentDecrypt.h"
#include "tests/core/store/SearchOracle.h"
#include "tests/core/store/StoreTesting.h"

using namespace vd;
using namespace vd::testing;

namespace {

// The layout every file had before the recency sequence (version 2): the
// index keyed by clip id over a `search` column holding the whole search
// text, and the fingerprint as text.
constexpr const char* kVersion2Schema =
    "CREATE TABLE clips(id INTEGER PRIMARY KEY AUTOINCREMENT, kind INTEGER NOT NULL, "
    "created REAL NOT NULL, app TEXT, appname TEXT, text TEXT NOT NULL, thumb BLOB, blob TEXT, "
    "size INTEGER NOT NULL DEFAULT 0, pinned INTEGER NOT NULL DEFAULT 0, "
    "secret INTEGER NOT NULL DEFAULT 0, expires REAL, original TEXT, "
    "note TEXT NOT NULL DEFAULT '', ocr TEXT NOT NULL DEFAULT '', meta TEXT NOT NULL DEFAULT '', "
    "fp TEXT NOT NULL DEFAULT '', search TEXT NOT NULL DEFAULT '');"
    "CREATE INDEX clips_created ON clips(created);"
    "CREATE INDEX clips_fp ON clips(fp);"
    "CREATE TABLE tags(clip INTEGER NOT NULL REFERENCES clips(id) ON DELETE CASCADE, "
    "tag TEXT NOT NULL, PRIMARY KEY(clip, tag));"
    "CREATE TABLE boards(id INTEGER PRIMARY KEY AUTOINCREMENT, name TEXT NOT NULL UNIQUE);"
    "CREATE TABLE board_clips(board INTEGER NOT NULL REFERENCES boards(id) ON DELETE CASCADE, "
    "clip INTEGER NOT NULL REFERENCES clips(id) ON DELETE CASCADE, PRIMARY KEY(board, clip));"
    "CREATE TABLE queue(pos INTEGER PRIMARY KEY AUTOINCREMENT, "
    "clip INTEGER NOT NULL REFERENCES clips(id) ON DELETE CASCADE);"
    "CREATE TABLE snippets(id INTEGER PRIMARY KEY AUTOINCREMENT, trigger TEXT NOT NULL UNIQUE, "
    "title TEXT NOT NULL, body TEXT NOT NULL);"
    "CREATE VIRTUAL TABLE clips_fts USING fts5(search, content='clips', content_rowid='id', "
    "tokenize='trigram');"
    "CREATE TRIGGER clips_ai AFTER INSERT ON clips BEGIN "
    "INSERT INTO clips_fts(rowid, search) VALUES (new.id, new.search); END;"
    "CREATE TRIGGER clips_ad AFTER DELETE ON clips BEGIN "
    "INSERT INTO clips_fts(clips_fts, rowid, search) VALUES('delete', old.id, old.search); END;"
    "CREATE TRIGGER clips_au AFTER UPDATE OF search ON clips BEGIN "
    "INSERT INTO clips_fts(clips_fts, rowid, search) VALUES('delete', old.id, old.search); "
    "INSERT INTO clips_fts(rowid, search) VALUES (new.id, new.search); END;"
    "ALTER TABLE clips ADD COLUMN title TEXT NOT NULL DEFAULT '';"
    "ALTER TABLE clips ADD COLUMN titlesrc TEXT NOT NULL DEFAULT '';"
    "PRAGMA user_version = 2;";

// Writes rows as the version-2 store wrote them: dates out of id order (a
// copy made again moved to the top), equal dates, secrets, titles, tags, a
// text holding a NUL.
void writeVersion2History(const std::string& path) {
  RawDb db(path, fixtureKey());
  db.exec("PRAGMA journal_mode=WAL;");
  db.exec(kVersion2Schema);
  db.exec("BEGIN");
  sqlite3_stmt* s = nullptr;
  ASSERT_EQ(sqlite3_prepare_v2(db.get(),
                               "INSERT INTO clips(kind, created, app, appname, text, secret, note, "
                               "fp, search, title, titlesrc) VALUES(?,?,?,?,?,?,?,?,?,?,?)",
                               -1, &s, nullptr),
            SQLITE_OK);
  static const char* words[] = {"alpha", "beta", "gamma", "delta", "Kettle", "tea", "zz", "q"};
  for (int i = 1; i <= 400; ++i) {
    ClipRecord r = textClip("", i % 7 == 0 ? 9000 : 1000 + (i * 7919) % 500 + 0.25,
                            i % 4 == 0 ? ClipKind::code : ClipKind::text);
    for (int w = 0; w < 3; ++w) r.text += std::string(words[(i * (w + 3)) % 8]) + " ";
    r.text += "item" + std::to_string(i);
    if (i == 77) r.text = std::string("nul\0inside", 10);
    r.secret = i % 31 == 0;
    r.sourceName = "Editor";
    r.note = i % 9 == 0 ? "noted" : "";
    if (i % 5 == 0) r.tags = {"five"};
    if (i % 6 == 0) {
      r.title = "Titled " + std::to_string(i);
      r.titleSource = "rule";
    }
    sqlite3_bind_int64(s, 1, rawValue(r.kind));
    sqlite3_bind_double(s, 2, r.created);
    sqlite3_bind_text(s, 3, "org.editor", -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(s, 4, "Editor", -1, SQLITE_TRANSIENT);
    sqlite3_bind_text64(s, 5, r.text.data(), r.text.size(), SQLITE_TRANSIENT, SQLITE_UTF8);
    sqlite3_bind_int(s, 6, r.secret);
    sqlite3_bind_text(s, 7, r.note.c_str(), -1, SQLITE_TRANSIENT);
    const auto fp = r.fingerprint();
    sqlite3_bind_text64(s, 8, fp.data(), fp.size(), SQLITE_TRANSIENT, SQLITE_UTF8);
    const auto search = ClipStore::searchText(r);
    sqlite3_bind_text64(s, 9, search.data(), search.size(), SQLITE_TRANSIENT, SQLITE_UTF8);
    sqlite3_bind_text(s, 10, r.title.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(s, 11, r.titleSource.c_str(), -1, SQLITE_TRANSIENT);
    ASSERT_EQ(sqlite3_step(s), SQLITE_DONE);
    sqlite3_reset(s);
    for (const auto& tag : r.tags) {
      db.exec("INSERT INTO tags(clip, tag) VALUES(" + std::to_string(i) + ", '" + tag + "')");
    }
  }
  sqlite3_finalize(s);
  db.exec("COMMIT");
}

// What the version-2 store answered, from its own tables: the index by id,
// the pattern over `search`, newest first.
std::vector<std::int64_t> version2Answer(RawDb& db, ClipStore& anyStore, const std::string& q) {
  std::string sql = "SELECT group_concat(id) FROM (SELECT id FROM clips WHERE ";
  if (auto e = anyStore.ftsExpression(q)) {
    std::string quoted;
    for (char c : *e) quoted += c == '\'' ? std::string("''") : std::string(1, c);
    sql += "id IN (SELECT rowid FROM clips_fts WHERE clips_fts MATCH '" + quoted + "')";
  } else {
    sql += "search LIKE '%" + q + "%'";
  }
  sql += " ORDER BY created DESC, id DESC)";
  std::vector<std::int64_t> ids;
  const std::string list = db.value(sql);
  for (std::size_t pos = 0; pos < list.size();) {
    const auto comma = list.find(',', pos);
    ids.push_back(std::stoll(list.substr(pos, comma - pos)));
    pos = comma == std::string::npos ? list.size() : comma + 1;
  }
  return ids;
}

const char* kQueries[] = {"alpha",  "Kettle beta", "tea",    "zz",  "q",     "item7",
                          "TITLED", "noted",       "#five",  "Editor", "nul", "inside",
                          "a t",    "ta",          "kettle", "e",   "item40 alpha"};

std::vector<std::vector<std::int64_t>> answersBefore(const std::string& path) {
  TempDir scratch;
  ClipStore expressions(scratch.file("x.db"), std::nullopt, ClipStore::Tokenizer::trigram);
  RawDb db(path, fixtureKey());
  std::vector<std::vector<std::int64_t>> out;
  for (const char* q : kQueries) out.push_back(version2Answer(db, expressions, q));
  return out;
}

void expectSameAnswers(ClipStore& store, const std::vector<std::vector<std::int64_t>>& before) {
  for (std::size_t i = 0; i < std::size(kQueries); ++i) {
    EXPECT_EQ(idsOf(store.search(kQueries[i], {}, 100000)), before[i]) << kQueries[i];
  }
}

}  // namespace

TEST(ClipStoreMigration, AFileOfTheEarlierLayoutAnswersEveryQueryAsBefore) {
  TempDir dir;
  const auto path = dir.file("history.db");
  writeVersion2History(path);
  const auto before = answersBefore(path);
  ASSERT_FALSE(before[0].empty());
  {
    ClipStore store(path, fixtureKey(), ClipStore::Tokenizer::trigram);
    expectSameAnswers(store, before);
    const SearchOracle oracle(store);
    for (const char* q : kQueries) {
      EXPECT_EQ(idsOf(store.search(q, {}, 50)), oracle.ids(q, {}, 50)) << q;
    }
    // De-duplication still recognises the stored clips.
    const auto old = store.clip(12);
    ASSERT_TRUE(old);
    EXPECT_EQ(store.insert(textClip(old->text, 20000, old->kind), true), 12);
    EXPECT_EQ(store.search("", {}, 1).front().id, 12);
    EXPECT_EQ(store.clip(6)->title, "Titled 6");
  }
  RawDb db(path, fixtureKey());
  EXPECT_EQ(db.value("PRAGMA user_version"), "4");
  EXPECT_EQ(db.value("PRAGMA integrity_check"), "ok");
  EXPECT_EQ(db.value("SELECT count(*) FROM clips WHERE seq IS NULL"), "0");
  // Fingerprints are digests now, of the same size whatever the text.
  EXPECT_EQ(db.value("SELECT group_concat(DISTINCT typeof(fp) || length(fp)) FROM clips"), "blob16");
}

// A migration that stops half way (here a statement fails; a killed process
// is the same to SQLite) leaves the file exactly as it was, and the next open
// does it all.
TEST(ClipStoreMigration, AFailedMigrationLeavesTheFileAndTheNextOpenFinishesIt) {
  TempDir dir;
  const auto path = dir.file("history.db");
  writeVersion2History(path);
  const auto before = answersBefore(path);
  {
    RawDb db(path, fixtureKey());
    db.exec("CREATE TRIGGER stop_half_way BEFORE UPDATE OF seq ON clips WHEN old.id = 250 "
            "BEGIN SELECT RAISE(ABORT, 'stopped'); END;");
  }
  EXPECT_THROW(ClipStore(path, fixtureKey(), ClipStore::Tokenizer::trigram), ClipStoreError);
  {
    RawDb db(path, fixtureKey());
    EXPECT_EQ(db.value("PRAGMA user_version"), "2");
    EXPECT_EQ(db.value("SELECT count(*) FROM pragma_table_xinfo('clips') WHERE name = 'seq'"), "0");
    EXPECT_EQ(answersBefore(path), before);
    db.exec("DROP TRIGGER stop_half_way");
  }
  ClipStore store(path, fixtureKey(), ClipStore::Tokenizer::trigram);
  expectSameAnswers(store, before);
}

// An older build writing a migrated file sets the version back and adds rows
// without a sequence, which the index then keys by a number of its own. The
// next open deals the sequences out again and the index follows.
TEST(ClipStoreMigration, RowsWithoutASequenceAreRepaired) {
  TempDir dir;
  const auto path = dir.file("history.db");
  writeVersion2History(path);
  { ClipStore store(path, fixtureKey(), ClipStore::Tokenizer::trigram); }
  {
    RawDb db(path, fixtureKey());
    db.exec("INSERT INTO clips(kind, created, text, fp, search) "
            "VALUES(0, 5000, 'written by an older build', 't:0:written by an older build', "
            "'written by an older build')");
    db.exec("UPDATE clips SET seq = NULL WHERE id % 50 = 0");
  }
  for (const char* version : {"3", "2"}) {
    {
      RawDb db(path, fixtureKey());
      db.exec(std::string("PRAGMA user_version = ") + version);
      db.exec("UPDATE clips SET seq = NULL WHERE id % 45 = 0");
    }
    ClipStore store(path, fixtureKey(), ClipStore::Tokenizer::trigram);
    const SearchOracle oracle(store);
    for (const char* q : {"older build", "alpha", "item50", "", "ta"}) {
      EXPECT_EQ(idsOf(store.search(q, {}, 1000)), oracle.ids(q, {}, 1000)) << q;
    }
    EXPECT_EQ(store.search("older build", {}, 10).size(), 1u);
  }
}

// The sample history written by the reference tool migrates, keeps every
// answer, and is still a file in that tool's format.
TEST(ClipStoreMigration, TheSampleHistoryMigratesAndKeepsTheFormat) {
  TempDir dir;
  const auto path = dir.file("history.db");
  std::filesystem::copy_file(VD_SOURCE_DIR "/tests/data/sqlcipher4/history.db", path);
  std::filesystem::permissions(path, std::filesystem::perms::owner_read |
                                         std::filesystem::perms::owner_write);
  const char* queries[] = {"aus Kö", "Köln", "example", "docs", "i", "+=", "Text Editor", "Fire"};
  std::vector<std::vector<std::int64_t>> before;
  {
    TempDir scratch;
    ClipStore expressions(scratch.file("x.db"), std::nullopt, ClipStore::Tokenizer::trigram);
    RawDb db(path, fixtureKey());
    for (const char* q : queries) before.push_back(version2Answer(db, expressions, q));
  }
  ASSERT_EQ(before[0], std::vector<std::int64_t>{1});
  {
    ClipStore store(path, fixtureKey(), ClipStore::Tokenizer::trigram);
    for (std::size_t i = 0; i < std::size(queries); ++i) {
      EXPECT_EQ(idsOf(store.search(queries[i], {}, 200)), before[i]) << queries[i];
    }
    EXPECT_EQ(store.clip(2)->tags, (std::vector<std::string>{"docs", "work"}));
    // The sample's own search texts leave out the tags; rebuilt from the
    // rows, they hold them, as every search text the store writes does.
    EXPECT_EQ(idsOf(store.search("#work", {}, 200)), std::vector<std::int64_t>{2});
  }
  // Closed and checkpointed: every page reads with an independent decryption
  // of the format, and the database inside is whole.
  const std::string bytes = readFile(path);
  const std::vector<std::uint8_t> file(bytes.begin(), bytes.end());
  EXPECT_NE(std::string(file.begin(), file.begin() + 15), "SQLite format 3");
  const auto plain = vd::test::decryptFileIndependently(file, vd::test::kFixtureKeyBytes);
  ASSERT_TRUE(plain);
  EXPECT_EQ((*plain)[16] * 256 + (*plain)[17], 4096);
  EXPECT_EQ((*plain)[20], 80);
  RawDb db(path, fixtureKey());
  EXPECT_EQ(db.value("PRAGMA user_version"), "4");
  EXPECT_EQ(db.value("PRAGMA integrity_check"), "ok");
}
