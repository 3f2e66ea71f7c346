#include <filesystem>

#include "CipherTestSupport.h"
#include "IndependentDecrypt.h"

namespace vd::test {
namespace {

namespace fs = std::filesystem;

void makeDb(const fs::path& path, int rows) {
  Db db(path);
  ASSERT_EQ(db.keyRc, SQLITE_OK);
  ASSERT_EQ(db.prepareRc, SQLITE_OK);
  ASSERT_EQ(db.exec(kSettings), SQLITE_OK) << db.lastError;
  ASSERT_EQ(db.exec(kSchema), SQLITE_OK) << db.lastError;
  ASSERT_EQ(insertClips(db, rows), SQLITE_OK);
  ASSERT_EQ(db.close(), SQLITE_OK);
}

TEST(CipherFormat, WrittenFileHasTheSqlcipherLayout) {
  TempDir dir;
  makeDb(dir / "a.db", 300);
  makeDb(dir / "b.db", 300);
  // A clean close checkpoints: the main file alone is the whole database.
  EXPECT_FALSE(fs::exists(dir / "a.db-wal"));
  const auto a = readBytes(dir / "a.db");
  const auto b = readBytes(dir / "b.db");
  ASSERT_GE(a.size(), 4096u * 4);
  EXPECT_EQ(a.size() % 4096, 0u);
  EXPECT_NE(std::memcmp(a.data(), "SQLite format 3", 15), 0);
  EXPECT_NE(std::vector<std::uint8_t>(a.begin(), a.begin() + 16),
            std::vector<std::uint8_t>(b.begin(), b.begin() + 16))
      << "salts must be random";

  const auto page1 = decryptPageIndependently(a, 1, kFixtureKeyBytes);
  ASSERT_TRUE(page1.has_value());
  EXPECT_EQ(std::memcmp(page1->data(), "SQLite format 3", 16), 0);
  EXPECT_EQ((*page1)[16] << 8 | (*page1)[17], 4096);  // page size
  EXPECT_EQ((*page1)[18], 2);                           // WAL
  EXPECT_EQ((*page1)[20], 80);                          // reserved bytes

  // Every page decrypts independently, and the result is a sound plain
  // database holding the same rows.
  const auto plain = decryptFileIndependently(a, kFixtureKeyBytes);
  ASSERT_TRUE(plain.has_value());
  writeBytes(dir / "plain.db", *plain);
  sqlite3* p = nullptr;
  ASSERT_EQ(sqlite3_open_v2((dir / "plain.db").c_str(), &p, SQLITE_OPEN_READONLY, nullptr),
            SQLITE_OK);
  sqlite3_stmt* st = nullptr;
  ASSERT_EQ(sqlite3_prepare_v2(p, "SELECT count(*) FROM clips", -1, &st, nullptr), SQLITE_OK);
  ASSERT_EQ(sqlite3_step(st), SQLITE_ROW);
  EXPECT_EQ(sqlite3_column_int(st, 0), 300);
  sqlite3_finalize(st);
  ASSERT_EQ(sqlite3_prepare_v2(p, "PRAGMA integrity_check", -1, &st, nullptr), SQLITE_OK);
  ASSERT_EQ(sqlite3_step(st), SQLITE_ROW);
  EXPECT_STREQ(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)), "ok");
  sqlite3_finalize(st);
  sqlite3_close(p);
}

TEST(CipherFormat, ReopensWithItsKeyOnly) {
  TempDir dir;
  makeDb(dir / "h.db", 50);
  {
    Db db(dir / "h.db");
    ASSERT_EQ(db.exec(kSettings), SQLITE_OK) << db.lastError;
    EXPECT_EQ(db.query("SELECT count(*) FROM clips"), "50");
    EXPECT_EQ(db.query("SELECT count(*) FROM clips_fts WHERE clips_fts MATCH '\"clip 42 \"'"), "1");
  }
  {
    Db db(dir / "h.db", kOtherKey);
    EXPECT_NE(db.exec(kSettings), SQLITE_OK);
    EXPECT_EQ(sqlite3_errcode(db.db), SQLITE_NOTADB);
  }
  {
    Db db(dir / "h.db", nullptr);
    EXPECT_NE(db.exec(kSettings), SQLITE_OK);
  }
}

TEST(CipherFormat, WithoutAKeyTheFileIsPlainSqlite) {
  TempDir dir;
  {
    Db db(dir / "plain.db", nullptr);
    ASSERT_EQ(CipherVfs::allowPlain(db.db), SQLITE_OK);
    ASSERT_EQ(db.exec(kSettings), SQLITE_OK) << db.lastError;
    ASSERT_EQ(db.exec(kSchema), SQLITE_OK) << db.lastError;
    ASSERT_EQ(insertClips(db, 10, 100, "visible"), SQLITE_OK);
    // Not a keyed connection: the reserve helper refuses it.
    EXPECT_EQ(CipherVfs::prepareKeyedConnection(db.db), SQLITE_MISUSE);
  }
  const auto bytes = readBytes(dir / "plain.db");
  ASSERT_GE(bytes.size(), 100u);
  EXPECT_EQ(std::memcmp(bytes.data(), "SQLite format 3", 16), 0);
  EXPECT_EQ(bytes[20], 0);
  EXPECT_TRUE(contains(bytes, "visible 3"));
  sqlite3* p = nullptr;
  ASSERT_EQ(sqlite3_open_v2((dir / "plain.db").c_str(), &p, SQLITE_OPEN_READONLY, nullptr),
            SQLITE_OK);
  EXPECT_EQ(sqlite3_exec(p, "SELECT * FROM clips", nullptr, nullptr, nullptr), SQLITE_OK);
  sqlite3_close(p);
}

TEST(CipherFormat, NewFilesArePrivate) {
  TempDir dir;
  makeDb(dir / "h.db", 1);
  EXPECT_EQ(fs::status(dir / "h.db").permissions() & fs::perms::all,
            fs::perms::owner_read | fs::perms::owner_write);
}

TEST(CipherFormat, RefusesToWriteAPageLayoutItCannotKeep) {
  TempDir dir;
  // Keyed, but without the 80 reserved bytes: nothing may reach the file.
  {
    Db db(dir / "h.db", nullptr);
    ASSERT_EQ(db.exec(kFixtureKey), SQLITE_OK);
    EXPECT_NE(db.exec("CREATE TABLE t(x)"), SQLITE_OK);
  }
  // Keyed with the reserve, but another page size.
  {
    Db db(dir / "g.db");
    EXPECT_NE(db.exec("PRAGMA page_size=8192; CREATE TABLE t(x)"), SQLITE_OK);
  }
  for (const char* name : {"h.db", "g.db"}) {
    const fs::path p = dir / name;
    EXPECT_TRUE(!fs::exists(p) || fs::file_size(p) == 0) << name;
  }
}

TEST(CipherFormat, TwoConnectionsShareOneDatabase) {
  TempDir dir;
  makeDb(dir / "h.db", 10);
  Db writer(dir / "h.db"), reader(dir / "h.db");
  ASSERT_EQ(writer.exec(kSettings), SQLITE_OK);
  ASSERT_EQ(reader.exec(kSettings), SQLITE_OK);
  EXPECT_EQ(reader.query("SELECT count(*) FROM clips"), "10");
  ASSERT_EQ(insertClips(writer, 500), SQLITE_OK);
  EXPECT_EQ(reader.query("SELECT count(*) FROM clips"), "510");
  EXPECT_EQ(reader.exec("PRAGMA wal_checkpoint(TRUNCATE)"), SQLITE_OK);
  ASSERT_EQ(insertClips(writer, 5), SQLITE_OK);
  EXPECT_EQ(reader.query("SELECT count(*) FROM clips"), "515");
  EXPECT_EQ(reader.query("PRAGMA integrity_check"), "ok");
}

}  // namespace
}  // namespace vd::test
