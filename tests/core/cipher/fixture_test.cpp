#include <filesystem>

#include "CipherTestSupport.h"

namespace vd::test {
namespace {

namespace fs = std::filesystem;

fs::path copyFixture(const TempDir& dir, const std::string& name) {
  const fs::path to = dir / name;
  fs::copy_file(fs::path(VD_SOURCE_DIR) / "tests/data/sqlcipher4" / name, to);
  fs::permissions(to, fs::perms::owner_read | fs::perms::owner_write);
  return to;
}

TEST(CipherFixtures, NotesReadBackWithTheirKey) {
  TempDir dir;
  Db db(copyFixture(dir, "notes.db"));
  ASSERT_EQ(db.keyRc, SQLITE_OK);
  ASSERT_EQ(db.exec(kSettings), SQLITE_OK) << db.lastError;
  EXPECT_EQ(db.query("SELECT count(*), min(id), max(id) FROM notes"), "5|1|5");
  EXPECT_EQ(db.query("SELECT body FROM notes WHERE id = 4"),
            "Grüße aus Köln: train leaves at 08:15 from platform 9");
  EXPECT_EQ(db.query("SELECT rowid FROM notes_fts WHERE notes_fts MATCH 'ncrypt' ORDER BY rowid"),
            "2\n5");
  EXPECT_EQ(db.query("SELECT rowid FROM notes_fts WHERE body LIKE '%köln%'"), "4");
  EXPECT_EQ(db.query("PRAGMA integrity_check"), "ok");
}

TEST(CipherFixtures, HistoryReadsBackWithItsKey) {
  TempDir dir;
  Db db(copyFixture(dir, "history.db"));
  ASSERT_EQ(db.exec(kSettings), SQLITE_OK) << db.lastError;
  EXPECT_EQ(db.query("PRAGMA user_version"), "2");
  EXPECT_EQ(db.query("SELECT id, kind, text, app, pinned, printf('%.2f', created) "
                     "FROM clips ORDER BY id"),
            "1|0|Grüße aus Köln|org.gnome.TextEditor|0|1766300000.00\n"
            "2|5|https://example.org/docs?page=2|firefox|1|1766300100.50\n"
            "3|6|for (int i = 0; i < n; ++i) sum += v[i];|code|0|1766300200.25");
  EXPECT_EQ(db.query("SELECT appname FROM clips WHERE id = 1"), "Text Editor");
  EXPECT_EQ(db.query("SELECT group_concat(tag, ',') FROM (SELECT tag FROM tags WHERE clip = 2 "
                     "ORDER BY tag)"),
            "docs,work");
  EXPECT_EQ(db.query("SELECT b.id, b.name, bc.clip FROM boards b JOIN board_clips bc "
                     "ON bc.board = b.id"),
            "1|Reading|2");
  EXPECT_EQ(db.query("SELECT rowid FROM clips_fts WHERE clips_fts MATCH '\"aus Kö\"'"), "1");
  EXPECT_EQ(db.query("SELECT clip FROM queue ORDER BY pos"), "3\n1");
  EXPECT_EQ(db.query("SELECT trigger, title FROM snippets"), ";sig|Signature");
  EXPECT_EQ(db.query("SELECT count(*) FROM pragma_table_info('clips') "
                     "WHERE name IN ('title', 'titlesrc')"),
            "2");
  EXPECT_EQ(db.query("PRAGMA integrity_check"), "ok");
}

TEST(CipherFixtures, WrongKeyFailsAndLeavesTheFileAlone) {
  for (const char* name : {"notes.db", "history.db"}) {
    TempDir dir;
    const fs::path path = copyFixture(dir, name);
    const auto before = readBytes(path);
    {
      Db db(path, kOtherKey);
      ASSERT_EQ(db.keyRc, SQLITE_OK);
      EXPECT_NE(db.exec(kSettings), SQLITE_OK) << name;
      EXPECT_TRUE(isError(db.query("SELECT count(*) FROM sqlite_master"))) << name;
    }
    EXPECT_EQ(readBytes(path), before) << name;
  }
}

}  // namespace
}  // namespace vd::test
