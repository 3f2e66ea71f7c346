#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <set>

#include "CipherTestSupport.h"

namespace vd::test {
namespace {

namespace fs = std::filesystem;

// Inserts clips one commit at a time and reports each committed id on `fd`,
// until it is killed.
[[noreturn]] void insertForever(const fs::path& path, const char* journalMode, int fd) {
  Db db(path);
  if (db.exec(std::string("PRAGMA journal_mode=") + journalMode +
              "; PRAGMA synchronous=NORMAL; PRAGMA temp_store=MEMORY;") != SQLITE_OK)
    _exit(2);
  sqlite3_stmt* st = nullptr;
  if (sqlite3_prepare_v2(db.db, "INSERT INTO clips(text, search) VALUES (?1, ?1)", -1, &st,
                         nullptr) != SQLITE_OK)
    _exit(3);
  for (int i = 0;; ++i) {
    std::string text = "row " + std::to_string(i) + " " + std::string(std::size_t(50 + i % 700), 'x');
    sqlite3_bind_text(st, 1, text.c_str(), int(text.size()), SQLITE_TRANSIENT);
    if (sqlite3_step(st) != SQLITE_DONE) _exit(4);
    sqlite3_reset(st);
    const std::int64_t id = sqlite3_last_insert_rowid(db.db);
    if (write(fd, &id, sizeof id) != sizeof id) _exit(5);
  }
}

class CipherCrash : public ::testing::TestWithParam<const char*> {};

TEST_P(CipherCrash, KilledWriterLosesNoCommittedRow) {
  TempDir dir;
  const fs::path path = dir / "history.db";
  {
    Db db(path);
    ASSERT_EQ(db.exec(std::string("PRAGMA journal_mode=") + GetParam()), SQLITE_OK);
    ASSERT_EQ(db.exec(kSchema), SQLITE_OK);
  }
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    close(fds[0]);
    insertForever(path, GetParam(), fds[1]);
  }
  close(fds[1]);
  std::set<std::int64_t> reported;
  std::int64_t id;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (reported.size() < 1500 && std::chrono::steady_clock::now() < deadline &&
         read(fds[0], &id, sizeof id) == sizeof id)
    reported.insert(id);
  ASSERT_EQ(kill(child, SIGKILL), 0);
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFSIGNALED(status)) << "writer stopped early with " << WEXITSTATUS(status);
  while (read(fds[0], &id, sizeof id) == sizeof id) reported.insert(id);
  close(fds[0]);
  ASSERT_GE(reported.size(), 100u);

  Db db(path);
  ASSERT_EQ(db.exec(kSettings), SQLITE_OK) << db.lastError;
  EXPECT_EQ(db.query("PRAGMA integrity_check"), "ok");
  std::set<std::int64_t> stored;
  sqlite3_stmt* st = nullptr;
  ASSERT_EQ(sqlite3_prepare_v2(db.db, "SELECT id FROM clips", -1, &st, nullptr), SQLITE_OK);
  while (sqlite3_step(st) == SQLITE_ROW) stored.insert(sqlite3_column_int64(st, 0));
  sqlite3_finalize(st);
  for (std::int64_t r : reported) ASSERT_TRUE(stored.count(r)) << "lost committed row " << r;
  EXPECT_EQ(db.query("SELECT count(*) FROM clips_fts WHERE clips_fts MATCH '\"row 7 x\"'"), "1");
}

INSTANTIATE_TEST_SUITE_P(JournalModes, CipherCrash, ::testing::Values("WAL", "DELETE"));

// The files as a crash would leave them: copied while the writer holds them.
void copyLive(const TempDir& from, const TempDir& to, const std::vector<std::string>& names) {
  for (const auto& n : names)
    if (fs::exists(from / n)) fs::copy_file(from / n, to / n);
}

TEST(CipherRecovery, AWalLeftBehindIsRecovered) {
  TempDir live, crashed;
  Db db(live / "history.db");
  ASSERT_EQ(db.exec(kSettings), SQLITE_OK);
  ASSERT_EQ(db.exec("PRAGMA wal_autocheckpoint=0"), SQLITE_OK);
  ASSERT_EQ(db.exec(kSchema), SQLITE_OK);
  ASSERT_EQ(insertClips(db, 300), SQLITE_OK);
  ASSERT_EQ(insertClips(db, 300, 100, "second"), SQLITE_OK);
  copyLive(live, crashed, {"history.db", "history.db-wal"});
  ASSERT_GT(fs::file_size(crashed / "history.db-wal"), 4096u * 10);

  // A torn last frame (its page fails authentication): the last commit
  // goes, everything before stays.
  TempDir torn;
  copyLive(live, torn, {"history.db", "history.db-wal"});
  {
    auto wal = readBytes(torn / "history.db-wal");
    wal[wal.size() - 1000] ^= 0x40;
    writeBytes(torn / "history.db-wal", wal);
  }

  // A wrong key or no key must not make SQLite discard the log as invalid.
  const auto walBytes = readBytes(crashed / "history.db-wal");
  const auto dbBytes = readBytes(crashed / "history.db");
  for (const char* key : {kOtherKey, static_cast<const char*>(nullptr)}) {
    {
      Db wrong(crashed / "history.db", key);
      EXPECT_NE(wrong.exec(kSettings), SQLITE_OK);
      EXPECT_TRUE(isError(wrong.query("SELECT count(*) FROM clips")));
    }
    ASSERT_TRUE(fs::exists(crashed / "history.db-wal")) << (key ? "wrong key" : "no key");
    EXPECT_EQ(readBytes(crashed / "history.db-wal"), walBytes);
    EXPECT_EQ(readBytes(crashed / "history.db"), dbBytes);
  }

  Db a(crashed / "history.db");
  ASSERT_EQ(a.exec(kSettings), SQLITE_OK) << a.lastError;
  EXPECT_EQ(a.query("SELECT count(*) FROM clips"), "600");
  EXPECT_EQ(a.query("PRAGMA integrity_check"), "ok");
  Db b(torn / "history.db");
  ASSERT_EQ(b.exec(kSettings), SQLITE_OK) << b.lastError;
  EXPECT_EQ(b.query("SELECT count(*) FROM clips"), "300");
  EXPECT_EQ(b.query("PRAGMA integrity_check"), "ok");
}

// Without power-safe overwrite and with full sync SQLite pads each commit to
// a sector boundary and writes a frame in two pieces around a sync.
TEST(CipherRecovery, FramesWrittenInPiecesReadBack) {
  TempDir live, crashed;
  const std::string uri = "file:" + (live / "history.db").string() + "?psow=0";
  Db db(uri);
  ASSERT_EQ(db.exec("PRAGMA journal_mode=WAL; PRAGMA synchronous=FULL; PRAGMA temp_store=MEMORY;"
                    "PRAGMA wal_autocheckpoint=0"),
            SQLITE_OK);
  ASSERT_EQ(db.exec(kSchema), SQLITE_OK);
  for (int i = 0; i < 20; ++i)
    ASSERT_EQ(db.exec("INSERT INTO clips(text, search) VALUES ('piece " + std::to_string(i) +
                      "', 'piece')"),
              SQLITE_OK)
        << db.lastError;
  EXPECT_EQ(db.query("SELECT count(*) FROM clips"), "20");
  copyLive(live, crashed, {"history.db", "history.db-wal"});
  Db a(crashed / "history.db");
  ASSERT_EQ(a.exec(kSettings), SQLITE_OK) << a.lastError;
  EXPECT_EQ(a.query("SELECT count(*) FROM clips"), "20");
  EXPECT_EQ(a.query("PRAGMA integrity_check"), "ok");
}

TEST(CipherRecovery, AHotJournalIsRolledBack) {
  TempDir live, crashed;
  Db db(live / "history.db");
  ASSERT_EQ(db.exec("PRAGMA journal_mode=DELETE; PRAGMA temp_store=MEMORY; PRAGMA cache_size=10"),
            SQLITE_OK);
  ASSERT_EQ(db.exec(kSchema), SQLITE_OK);
  ASSERT_EQ(insertClips(db, 200, 300), SQLITE_OK);
  const std::string before = db.query("SELECT count(*), sum(length(text)) FROM clips");
  const auto committed = readBytes(live / "history.db");
  ASSERT_EQ(db.exec("BEGIN; UPDATE clips SET text = 'gone'; DELETE FROM clips WHERE id > 100;"),
            SQLITE_OK);
  copyLive(live, crashed, {"history.db", "history.db-journal"});
  ASSERT_TRUE(fs::exists(crashed / "history.db-journal"));
  ASSERT_NE(readBytes(crashed / "history.db"), committed) << "nothing spilled";

  // Without the key, or with a wrong one, nothing is rolled back into the
  // encrypted file and the journal stays for the right key.
  const auto crashedBytes = readBytes(crashed / "history.db");
  const auto journalBytes = readBytes(crashed / "history.db-journal");
  for (const char* key : {kOtherKey, static_cast<const char*>(nullptr)}) {
    {
      Db wrong(crashed / "history.db", key);
      EXPECT_TRUE(isError(wrong.query("SELECT count(*) FROM clips")));
    }
    EXPECT_EQ(readBytes(crashed / "history.db"), crashedBytes);
    ASSERT_TRUE(fs::exists(crashed / "history.db-journal")) << (key ? "wrong key" : "no key");
    EXPECT_EQ(readBytes(crashed / "history.db-journal"), journalBytes);
  }

  Db a(crashed / "history.db");
  EXPECT_EQ(a.query("SELECT count(*), sum(length(text)) FROM clips"), before);
  EXPECT_EQ(a.query("PRAGMA integrity_check"), "ok");
  EXPECT_FALSE(fs::exists(crashed / "history.db-journal"));
}

}  // namespace
}  // namespace vd::test
