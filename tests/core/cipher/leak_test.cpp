#include <filesystem>

#include "CipherTestSupport.h"

namespace vd::test {
namespace {

namespace fs = std::filesystem;

const std::string kMarker = "QuokkaZebra-77813";

// Every file in the folder that holds the marker in the clear.
std::vector<std::string> filesWithMarker(const TempDir& dir) {
  std::vector<std::string> found;
  for (const auto& e : fs::directory_iterator(dir.path())) {
    const auto bytes = readBytes(e.path());
    if (contains(bytes, kMarker) || contains(bytes, "okkaZeb")) found.push_back(e.path().filename());
  }
  return found;
}

std::vector<std::string> none() { return {}; }

TEST(CipherLeak, NoPlaintextInTheDatabaseOrItsWal) {
  TempDir dir;
  const fs::path path = dir / "history.db";
  Db db(path);
  ASSERT_EQ(db.exec(kSettings), SQLITE_OK);
  ASSERT_EQ(db.exec(kSchema), SQLITE_OK);
  // A small page cache, so an open transaction spills pages into the WAL.
  ASSERT_EQ(db.exec("PRAGMA cache_size=10"), SQLITE_OK);
  ASSERT_EQ(insertClips(db, 50, 300, kMarker), SQLITE_OK);
  EXPECT_GT(fs::file_size(dir / "history.db-wal"), 32u);
  EXPECT_EQ(filesWithMarker(dir), none());

  ASSERT_EQ(db.exec("BEGIN"), SQLITE_OK);
  const auto walBefore = fs::file_size(dir / "history.db-wal");
  ASSERT_EQ(db.exec("INSERT INTO clips(text, search) SELECT text || ' more', search || ' more' "
                    "FROM clips; INSERT INTO clips(text, search) SELECT text, search FROM clips;"),
            SQLITE_OK);
  EXPECT_GT(fs::file_size(dir / "history.db-wal"), walBefore) << "the transaction did not spill";
  EXPECT_EQ(filesWithMarker(dir), none());
  ASSERT_EQ(db.exec("COMMIT"), SQLITE_OK);
  EXPECT_EQ(filesWithMarker(dir), none());
  EXPECT_EQ(db.query("SELECT count(*) FROM clips_fts WHERE clips_fts MATCH '\"" + kMarker + "\"'"),
            "200");
  ASSERT_EQ(db.close(), SQLITE_OK);
  EXPECT_FALSE(fs::exists(dir / "history.db-wal"));
  EXPECT_EQ(filesWithMarker(dir), none());
}

TEST(CipherLeak, NoPlaintextInTheRollbackJournal) {
  TempDir dir;
  const fs::path path = dir / "history.db";
  Db db(path);
  ASSERT_EQ(db.exec("PRAGMA journal_mode=DELETE; PRAGMA temp_store=MEMORY; PRAGMA cache_size=10"),
            SQLITE_OK);
  ASSERT_EQ(db.exec(kSchema), SQLITE_OK);
  ASSERT_EQ(insertClips(db, 60, 300, kMarker), SQLITE_OK);
  const std::string before = db.query("SELECT sum(length(text)), group_concat(id) FROM clips");

  // Rewriting the rows puts their old pages, marker and all, in the journal;
  // the small cache writes changed pages to the database before commit.
  ASSERT_EQ(db.exec("BEGIN; UPDATE clips SET text = text || ' edited', search = search || ' e';"
                    "INSERT INTO clips(text, search) SELECT text, search FROM clips;"),
            SQLITE_OK);
  ASSERT_TRUE(fs::exists(dir / "history.db-journal"));
  EXPECT_GT(fs::file_size(dir / "history.db-journal"), 4096u);
  EXPECT_EQ(filesWithMarker(dir), none());
  // Rolling back reads the old pages back from the journal.
  ASSERT_EQ(db.exec("ROLLBACK"), SQLITE_OK);
  EXPECT_EQ(db.query("SELECT sum(length(text)), group_concat(id) FROM clips"), before);
  EXPECT_EQ(db.query("PRAGMA integrity_check"), "ok");

  ASSERT_EQ(db.exec("UPDATE clips SET text = text || ' edited'"), SQLITE_OK);
  ASSERT_EQ(db.close(), SQLITE_OK);
  EXPECT_EQ(filesWithMarker(dir), none());
  Db again(path);
  EXPECT_EQ(again.query("SELECT count(*) FROM clips WHERE text LIKE '%edited'"), "60");
}

}  // namespace
}  // namespace vd::test
