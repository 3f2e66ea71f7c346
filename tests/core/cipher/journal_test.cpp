#include <filesystem>

#include <openssl/rand.h>

#include "CipherTestSupport.h"
#include "IndependentDecrypt.h"
#include "LogFormat.h"

namespace vd::test {
namespace {

namespace fs = std::filesystem;

void copyLive(const TempDir& from, const TempDir& to, const std::vector<std::string>& names) {
  for (const auto& n : names)
    if (fs::exists(from / n)) fs::copy_file(from / n, to / n);
}

struct JournalRecord {
  std::uint32_t pgno;
  std::uint32_t nonce;  // of the header the record follows
  std::size_t offset;   // of the page image
  std::uint32_t stored;
};

// The records of a rollback journal, segment by segment: each header (at a
// sector boundary) gives its nonce, its sector size and how many records
// follow (0 or 0xffffffff: up to the end of the file).
std::vector<JournalRecord> parseJournal(const std::vector<std::uint8_t>& j) {
  std::vector<JournalRecord> out;
  std::size_t at = 0;
  while (at + 28 <= j.size()) {
    const std::uint32_t nRec = getBe32(j.data() + at + 8);
    const std::uint32_t nonce = getBe32(j.data() + at + 12);
    const std::uint32_t sector = getBe32(j.data() + at + 20);
    if (sector < 512 || getBe32(j.data() + at + 24) != 4096) break;
    std::size_t r = at + sector;
    for (std::uint32_t n = 0; r + 4104 <= j.size() && (nRec == 0 || nRec == 0xffffffff || n < nRec);
         ++n, r += 4104)
      out.push_back({getBe32(j.data() + r), nonce, r + 4, getBe32(j.data() + r + 4100)});
    if (nRec == 0 || nRec == 0xffffffff) break;
    at = (r + sector - 1) / sector * sector;
  }
  return out;
}

// A transaction spilled to the file, its journal copied as a crash leaves
// it, and the committed state it rolls back to.
struct HotJournal {
  TempDir live, crashed;
  std::string committed;
  explicit HotJournal(const char* synchronous) {
    Db db(live / "history.db");
    EXPECT_EQ(db.exec(std::string("PRAGMA journal_mode=DELETE; PRAGMA temp_store=MEMORY; "
                                  "PRAGMA cache_size=10; PRAGMA synchronous=") +
                      synchronous),
              SQLITE_OK);
    EXPECT_EQ(db.exec(kSchema), SQLITE_OK);
    EXPECT_EQ(insertClips(db, 200, 300), SQLITE_OK);
    committed = db.query("SELECT count(*), sum(length(text)) FROM clips");
    EXPECT_EQ(db.exec("BEGIN; UPDATE clips SET text = 'gone'; DELETE FROM clips WHERE id > 100;"),
              SQLITE_OK);
    copyLive(live, crashed, {"history.db", "history.db-journal"});
  }
};

TEST(CipherJournal, RecordChecksumsRunOverTheStoredImage) {
  HotJournal hot("NORMAL");
  const auto journal = readBytes(hot.crashed / "history.db-journal");
  const auto main = readBytes(hot.crashed / "history.db");
  const auto records = parseJournal(journal);
  ASSERT_GT(records.size(), 10u);
  for (const JournalRecord& r : records) {
    const std::uint8_t* image = journal.data() + r.offset;
    EXPECT_EQ(r.stored, journalSum(r.nonce, image)) << "page " << r.pgno;
    const auto plain = decryptImageIndependently(image, r.pgno, kFixtureKeyBytes, main.data());
    ASSERT_TRUE(plain.has_value()) << "page " << r.pgno;
    EXPECT_NE(r.stored, journalSum(r.nonce, plain->data())) << "page " << r.pgno;
  }
  Db db(hot.crashed / "history.db");
  EXPECT_EQ(db.query("SELECT count(*), sum(length(text)) FROM clips"), hot.committed);
  EXPECT_EQ(db.query("PRAGMA integrity_check"), "ok");
}

TEST(CipherJournal, AJournalWithChecksumsOverPlaintextStillRollsBack) {
  // As earlier builds of this VFS left a hot journal.
  HotJournal hot("NORMAL");
  auto journal = readBytes(hot.crashed / "history.db-journal");
  const auto main = readBytes(hot.crashed / "history.db");
  const auto records = parseJournal(journal);
  ASSERT_GT(records.size(), 10u);
  for (const JournalRecord& r : records) {
    const auto plain =
        decryptImageIndependently(journal.data() + r.offset, r.pgno, kFixtureKeyBytes, main.data());
    ASSERT_TRUE(plain.has_value());
    setBe32(journal.data() + r.offset + 4096, journalSum(r.nonce, plain->data()));
  }
  writeBytes(hot.crashed / "history.db-journal", journal);
  Db db(hot.crashed / "history.db");
  EXPECT_EQ(db.query("SELECT count(*), sum(length(text)) FROM clips"), hot.committed);
  EXPECT_EQ(db.query("PRAGMA integrity_check"), "ok");
}

TEST(CipherJournal, ATornRecordEndsPlaybackThere) {
  // Without syncs the header does not count its records: playback reads to
  // the end of the file, and a crash can leave a last record half written.
  HotJournal hot("OFF");
  auto journal = readBytes(hot.crashed / "history.db-journal");
  ASSERT_EQ(getBe32(journal.data() + 8), 0xffffffffu);
  std::vector<std::uint8_t> torn(4104);
  ASSERT_EQ(RAND_bytes(torn.data(), int(torn.size())), 1);
  setBe32(torn.data(), 2);
  journal.insert(journal.end(), torn.begin(), torn.end());
  writeBytes(hot.crashed / "history.db-journal", journal);
  const auto crashedBytes = readBytes(hot.crashed / "history.db");

  // Under a wrong key nothing is played back and the journal stays.
  {
    Db wrong(hot.crashed / "history.db", kOtherKey);
    EXPECT_TRUE(isError(wrong.query("SELECT count(*) FROM clips")));
  }
  EXPECT_EQ(readBytes(hot.crashed / "history.db-journal"), journal);
  EXPECT_EQ(readBytes(hot.crashed / "history.db"), crashedBytes);

  for (int open = 0; open < 2; ++open) {
    Db db(hot.crashed / "history.db");
    EXPECT_EQ(db.query("SELECT count(*), sum(length(text)) FROM clips"), hot.committed);
    EXPECT_EQ(db.query("PRAGMA integrity_check"), "ok");
  }
  EXPECT_FALSE(fs::exists(hot.crashed / "history.db-journal"));
}

}  // namespace
}  // namespace vd::test
