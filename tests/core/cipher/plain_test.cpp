#include <filesystem>

#include "CipherTestSupport.h"

namespace vd::test {
namespace {

namespace fs = std::filesystem;

const std::string kMarker = "WombatHeron-40211";

std::vector<std::string> filesWithMarker(const TempDir& dir) {
  std::vector<std::string> found;
  for (const auto& e : fs::directory_iterator(dir.path()))
    if (contains(readBytes(e.path()), kMarker)) found.push_back(e.path().filename());
  return found;
}

TEST(CipherPlain, AKeyedConnectionWritesNoUnencryptedCopy) {
  TempDir dir;
  Db db(dir / "history.db");
  ASSERT_EQ(db.exec(kSettings), SQLITE_OK);
  ASSERT_EQ(db.exec(kSchema), SQLITE_OK);
  ASSERT_EQ(insertClips(db, 30, 200, kMarker), SQLITE_OK);
  {
    sqlite3* p = nullptr;
    ASSERT_EQ(sqlite3_open((dir / "plain.db").c_str(), &p), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(p, "CREATE TABLE t(x)", nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(p);
  }
  const std::vector<std::string> attempts = {
      "VACUUM INTO '" + (dir / "copy.db").string() + "'",
      "ATTACH '" + (dir / "new.db").string() + "' AS aux; "
      "CREATE TABLE aux.t AS SELECT text FROM clips",
      "ATTACH '" + (dir / "plain.db").string() + "' AS p; INSERT INTO p.t SELECT text FROM clips",
  };
  for (const std::string& sql : attempts) {
    EXPECT_NE(db.exec(sql), SQLITE_OK) << sql;
    db.exec("DETACH aux");
    db.exec("DETACH p");
  }
  EXPECT_EQ(filesWithMarker(dir), std::vector<std::string>{});
  EXPECT_EQ(db.query("SELECT count(*) FROM clips"), "30");
  EXPECT_EQ(db.query("PRAGMA integrity_check"), "ok");
}

TEST(CipherPlain, AnUnkeyedFileIsUsedOnlyWhenPlainIsAskedFor) {
  TempDir dir;
  {
    Db db(dir / "plain.db", nullptr);
    EXPECT_NE(db.exec("CREATE TABLE t(x)"), SQLITE_OK);
  }
  EXPECT_EQ(fs::exists(dir / "plain.db") ? fs::file_size(dir / "plain.db") : 0u, 0u);
  Db db(dir / "plain.db", nullptr);
  ASSERT_EQ(CipherVfs::allowPlain(db.db), SQLITE_OK);
  ASSERT_EQ(db.exec("CREATE TABLE t(x); INSERT INTO t VALUES ('" + kMarker + "')"), SQLITE_OK);
  EXPECT_EQ(filesWithMarker(dir), std::vector<std::string>{"plain.db"});
  // A plain connection cannot be keyed afterwards, nor a keyed one made plain.
  EXPECT_NE(db.exec(kFixtureKey), SQLITE_OK);
  Db keyed(dir / "keyed.db");
  EXPECT_EQ(CipherVfs::allowPlain(keyed.db), SQLITE_MISUSE);
}

}  // namespace
}  // namespace vd::test
