#include <filesystem>

#include "CipherTestSupport.h"

namespace vd::test {
namespace {

namespace fs = std::filesystem;

// A database of several pages, cleanly closed (no -wal).
fs::path makeDb(const TempDir& dir, int rows = 400) {
  const fs::path path = dir / "history.db";
  Db db(path);
  EXPECT_EQ(db.exec(kSettings), SQLITE_OK) << db.lastError;
  EXPECT_EQ(db.exec(kSchema), SQLITE_OK) << db.lastError;
  EXPECT_EQ(insertClips(db, rows, 300), SQLITE_OK);
  return path;
}

// Opens the file as the store does and reads every page; returns the first
// error text, or "" when everything read.
std::string readAll(const fs::path& path, const char* key = kFixtureKey) {
  Db db(path, key);
  if (db.openRc != SQLITE_OK) return "open failed";
  if (db.keyRc != SQLITE_OK) return "key: " + db.lastError;
  if (db.exec(kSettings) != SQLITE_OK) return "settings: " + db.lastError;
  for (const char* sql : {"SELECT count(*), sum(length(text)) FROM clips",
                          "SELECT count(*) FROM clips_fts WHERE clips_fts MATCH 'lorem'",
                          "PRAGMA integrity_check"}) {
    const std::string r = db.query(sql);
    if (isError(r)) return r;
    if (std::string(sql).find("integrity") != std::string::npos && r != "ok") return r;
  }
  return "";
}

TEST(CipherDamage, AFlippedByteInAnyPageFailsThatRead) {
  TempDir dir;
  const fs::path path = makeDb(dir);
  const auto good = readBytes(path);
  const std::size_t pages = good.size() / 4096;
  ASSERT_GE(pages, 10u);
  ASSERT_EQ(readAll(path), "");
  // Offsets inside a page: just past the salt, the body, the IV, the tag.
  for (std::size_t page : {std::size_t(0), std::size_t(1), pages / 2, pages - 1}) {
    for (std::size_t at : {17, 2048, 4016, 4040, 4095}) {
      auto bad = good;
      bad[page * 4096 + at] ^= 0x20;
      writeBytes(path, bad);
      const std::string err = readAll(path);
      EXPECT_NE(err, "") << "page " << page + 1 << " offset " << at;
      EXPECT_EQ(readBytes(path), bad) << "a failed open wrote to the file";
      fs::remove(dir / "history.db-wal");
      fs::remove(dir / "history.db-shm");
    }
  }
  writeBytes(path, good);
  EXPECT_EQ(readAll(path), "");
}

TEST(CipherDamage, TruncatedOrForeignFilesFailCleanly) {
  TempDir dir;
  const fs::path path = makeDb(dir);
  const auto good = readBytes(path);
  sqlite3* plain = nullptr;
  const fs::path plainPath = dir / "plain.db";
  ASSERT_EQ(sqlite3_open(plainPath.c_str(), &plain), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(plain, "CREATE TABLE t(x); INSERT INTO t VALUES ('plain')", nullptr,
                         nullptr, nullptr),
            SQLITE_OK);
  sqlite3_close(plain);
  const auto plainBytes = readBytes(plainPath);

  struct Case {
    const char* what;
    std::vector<std::uint8_t> bytes;
  };
  std::vector<Case> cases = {
      {"cut inside page 1", {good.begin(), good.begin() + 50}},
      {"cut after the header", {good.begin(), good.begin() + 100}},
      {"cut inside a later page", {good.begin(), good.begin() + 4096 * 3 + 1000}},
      {"cut at a page boundary", {good.begin(), good.begin() + 4096 * 3}},
      {"a plain database", plainBytes},
      {"random bytes", std::vector<std::uint8_t>(4096 * 3, 0x5a)},
      {"a text file", {'h', 'e', 'l', 'l', 'o', '\n'}},
  };
  for (const Case& c : cases) {
    writeBytes(path, c.bytes);
    EXPECT_NE(readAll(path), "") << c.what;
    EXPECT_EQ(readBytes(path), c.bytes) << c.what << ": the file was changed";
    fs::remove(dir / "history.db-wal");
    fs::remove(dir / "history.db-shm");
  }
}

TEST(CipherDamage, KeysThatAreNotRaw32ByteKeysAreRefused) {
  TempDir dir;
  const fs::path path = makeDb(dir, 5);
  const auto before = readBytes(path);
  const std::string hex64 = "000102030405060708090a0b0c0d0e0f101112131415161718191a1b1c1d1e1f";
  const std::vector<std::string> keys = {
      "PRAGMA key = \"x'0011'\"",
      "PRAGMA key = \"x'" + hex64 + "00'\"",
      "PRAGMA key = \"x'" + hex64.substr(0, 62) + "zz'\"",
      "PRAGMA key = \"x'" + hex64 + "\"",
      "PRAGMA key = '" + hex64 + "'",
      "PRAGMA key = 'correct horse battery staple'",
      "PRAGMA key = ''",
      "PRAGMA key",
      "PRAGMA rekey = \"x'" + hex64 + "'\"",
      "PRAGMA cipher_page_size = 1024",
  };
  for (const std::string& k : keys) {
    Db db(path, nullptr);
    EXPECT_NE(db.exec(k), SQLITE_OK) << k;
    // Still unkeyed: the encrypted file does not read as a database.
    EXPECT_NE(db.exec(kSettings), SQLITE_OK) << k;
    db.close();
    EXPECT_EQ(readBytes(path), before) << k;
  }
  // Upper-case hex is the same key.
  std::string upper = hex64;
  for (char& ch : upper) ch = char(std::toupper(static_cast<unsigned char>(ch)));
  EXPECT_EQ(readAll(path, ("PRAGMA key = \"X'" + upper + "'\";").c_str()), "");
}

TEST(CipherDamage, AKeyAfterThePlainFileWasUsedIsRefused) {
  TempDir dir;
  Db db(dir / "h.db", nullptr);
  ASSERT_EQ(CipherVfs::allowPlain(db.db), SQLITE_OK);
  ASSERT_EQ(db.exec("CREATE TABLE t(x); INSERT INTO t VALUES (1)"), SQLITE_OK);
  EXPECT_NE(db.exec(kFixtureKey), SQLITE_OK);
  EXPECT_EQ(db.query("SELECT x FROM t"), "1");
}

TEST(CipherDamage, ADamagedWalFrameIsAnErrorNotData) {
  TempDir dir;
  const fs::path path = makeDb(dir, 20);
  const fs::path wal = dir / "history.db-wal";
  Db writer(path);
  ASSERT_EQ(writer.exec(kSettings), SQLITE_OK);
  ASSERT_EQ(writer.exec("PRAGMA wal_autocheckpoint=0; UPDATE clips SET text = 'again ' || id"),
            SQLITE_OK);
  const auto bytes = readBytes(wal);
  ASSERT_GT(bytes.size(), 32u + 3 * 4120u);
  for (std::size_t at : {32 + 24 + 100, 32 + 4120 + 24 + 4050}) {
    auto bad = bytes;
    bad[at] ^= 1;
    writeBytes(wal, bad);
    // A second connection reads the frames through the live wal-index.
    Db reader(path);
    const std::string r = reader.query("SELECT group_concat(text) FROM clips");
    EXPECT_TRUE(isError(r)) << at << ": " << r;
  }
  writeBytes(wal, bytes);
  Db reader(path);
  EXPECT_EQ(reader.query("SELECT count(*) FROM clips WHERE text LIKE 'again %'"), "20");
}

}  // namespace
}  // namespace vd::test
