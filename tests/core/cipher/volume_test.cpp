#include <filesystem>
#include <thread>

#include "CipherTestSupport.h"
#include "core/crypto/Hashing.h"

namespace vd::test {
namespace {

namespace fs = std::filesystem;

// A digest over every payload in id order, to compare whole contents.
std::string digest(Db& db) {
  sqlite3_stmt* st = nullptr;
  if (sqlite3_prepare_v2(db.db, "SELECT id, payload FROM big ORDER BY id", -1, &st, nullptr) !=
      SQLITE_OK)
    return std::string("error: ") + sqlite3_errmsg(db.db);
  std::string all;
  int rc;
  while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
    all += std::to_string(sqlite3_column_int64(st, 0));
    all.append(static_cast<const char*>(sqlite3_column_blob(st, 1)),
               std::size_t(sqlite3_column_bytes(st, 1)));
    if (all.size() > (1u << 22)) all = Hashing::sha256Hex(all);
  }
  sqlite3_finalize(st);
  if (rc != SQLITE_DONE) return std::string("error: ") + sqlite3_errmsg(db.db);
  return Hashing::sha256Hex(all);
}

TEST(CipherVolume, LargeTransactionsVacuumAndReopen) {
  TempDir dir;
  const fs::path path = dir / "history.db";
  std::string full, half;
  {
    Db db(path);
    ASSERT_EQ(db.exec(kSettings), SQLITE_OK);
    ASSERT_EQ(db.exec("PRAGMA cache_size=50; CREATE TABLE big(id INTEGER PRIMARY KEY, payload BLOB)"),
              SQLITE_OK);
    // About 50 MB in one transaction, far beyond the page cache; small rows
    // and multi-page (overflow) rows both.
    ASSERT_EQ(db.exec("BEGIN; WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n "
                      "WHERE i < 12000) INSERT INTO big(payload) SELECT randomblob(3000) FROM n;"
                      "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 100)"
                      " INSERT INTO big(payload) SELECT randomblob(150000) FROM n; COMMIT;"),
              SQLITE_OK)
        << db.lastError;
    full = digest(db);
    ASSERT_FALSE(isError(full)) << full;
  }
  EXPECT_GT(fs::file_size(path), 45u << 20);
  {
    Db db(path);
    ASSERT_EQ(db.exec(kSettings), SQLITE_OK);
    EXPECT_EQ(digest(db), full);
    ASSERT_EQ(db.exec("DELETE FROM big WHERE id % 2 = 0"), SQLITE_OK);
    half = digest(db);
    ASSERT_EQ(db.exec("VACUUM"), SQLITE_OK) << db.lastError;
    EXPECT_EQ(digest(db), half);
    EXPECT_EQ(db.query("PRAGMA integrity_check"), "ok");
  }
  EXPECT_LT(fs::file_size(path), 35u << 20) << "VACUUM did not shrink the file";
  Db db(path);
  ASSERT_EQ(db.exec(kSettings), SQLITE_OK);
  EXPECT_EQ(db.query("PRAGMA integrity_check"), "ok");
  EXPECT_EQ(digest(db), half);
  EXPECT_EQ(db.query("SELECT count(*) FROM big"), "6050");
}

TEST(CipherVolume, ConnectionsOnSeveralThreads) {
  TempDir dir;
  const fs::path path = dir / "history.db";
  {
    Db db(path);
    ASSERT_EQ(db.exec(kSettings), SQLITE_OK);
    ASSERT_EQ(db.exec(kSchema), SQLITE_OK);
  }
  Db shared(path);
  ASSERT_EQ(shared.exec(kSettings), SQLITE_OK);
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) {
    // Two threads on connections of their own, two on the shared one.
    threads.emplace_back([&, t] {
      std::unique_ptr<Db> own;
      Db* db = &shared;
      if (t % 2 == 0) {
        own = std::make_unique<Db>(path);
        own->exec("PRAGMA busy_timeout=10000");
        own->exec(kSettings);
        db = own.get();
      }
      sqlite3_busy_timeout(db->db, 10000);
      for (int i = 0; i < 100; ++i)
        EXPECT_EQ(sqlite3_exec(db->db, "INSERT INTO clips(text, search) VALUES ('t', 't')",
                               nullptr, nullptr, nullptr),
                  SQLITE_OK);
    });
  }
  for (auto& th : threads) th.join();
  EXPECT_EQ(shared.query("SELECT count(*) FROM clips"), "400");
  EXPECT_EQ(shared.query("PRAGMA integrity_check"), "ok");
}

}  // namespace
}  // namespace vd::test
