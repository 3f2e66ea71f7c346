#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <set>

#include <openssl/evp.h>
#include <openssl/rand.h>

#include "CipherTestSupport.h"
#include "IndependentDecrypt.h"
#include "LogFormat.h"
#include "core/store/ClipStore.h"

namespace vd::test {
namespace {

namespace fs = std::filesystem;

Bytes fixtureKey() { return Bytes(kFixtureKeyBytes, kFixtureKeyBytes + 32); }

ClipRecord clip(const std::string& text, double created) {
  ClipRecord r;
  r.kind = ClipKind::text;
  r.created = created;
  r.text = text;
  return r;
}

// The files as a crash would leave them: copied while the writer holds them.
void copyLive(const TempDir& from, const TempDir& to, const std::vector<std::string>& names) {
  for (const auto& n : names)
    if (fs::exists(from / n)) fs::copy_file(from / n, to / n);
}

// Checks every frame of the log SQLite would recover against the chain
// recomputed over its decrypted page: none may carry that one.
void expectNoPlaintextChecksum(const WalFile& wal, const std::vector<std::uint8_t>& bytes,
                               const std::uint8_t salt[16]) {
  WalSum plainChain = wal.headerSum, previousStored = wal.headerSum;
  for (std::size_t i = 0; i < wal.validFrames; ++i) {
    const WalFrame& f = wal.frames[i];
    const std::uint8_t* h = bytes.data() + f.offset;
    const auto page = decryptImageIndependently(h + 24, f.pgno, kFixtureKeyBytes, salt);
    ASSERT_TRUE(page.has_value()) << "frame " << i + 1;
    plainChain = walSum(wal.bigEndian, page->data(), 4096, walSum(wal.bigEndian, h, 8, plainChain));
    const WalSum step =
        walSum(wal.bigEndian, page->data(), 4096, walSum(wal.bigEndian, h, 8, previousStored));
    EXPECT_NE(f.stored, plainChain) << "frame " << i + 1;
    EXPECT_NE(f.stored, step) << "frame " << i + 1;
    previousStored = f.stored;
  }
}

// Inserts clips through the store one commit at a time and reports each
// committed id on `fd`, until it is killed.
[[noreturn]] void storeForever(const fs::path& path, int fd) {
  try {
    ClipStore store(path.string(), fixtureKey(), ClipStore::Tokenizer::trigram);
    for (int i = 0;; ++i) {
      const std::int64_t id = store.insert(
          clip("clip " + std::to_string(i) + " " + std::string(std::size_t(40 + i % 900), 'x'),
               1000 + i),
          false);
      if (write(fd, &id, sizeof id) != sizeof id) _exit(5);
    }
  } catch (...) {
    _exit(4);
  }
}

TEST(CipherWal, AKilledStoreLeavesASqlcipherWalAndLosesNoCommit) {
  TempDir dir;
  const fs::path path = dir / "history.db";
  { ClipStore store(path.string(), fixtureKey(), ClipStore::Tokenizer::trigram); }
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    close(fds[0]);
    storeForever(path, fds[1]);
  }
  close(fds[1]);
  std::set<std::int64_t> reported;
  std::int64_t id;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  // Past the automatic checkpoint, so the log has restarted at least once.
  while (reported.size() < 700 && std::chrono::steady_clock::now() < deadline &&
         read(fds[0], &id, sizeof id) == sizeof id)
    reported.insert(id);
  ASSERT_EQ(kill(child, SIGKILL), 0);
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFSIGNALED(status)) << "writer stopped early with " << WEXITSTATUS(status);
  while (read(fds[0], &id, sizeof id) == sizeof id) reported.insert(id);
  close(fds[0]);
  ASSERT_GE(reported.size(), 100u);

  // The wal-index never reached the disk.
  EXPECT_FALSE(fs::exists(dir / "history.db-shm"));
  const auto main = readBytes(path);
  const auto bytes = readBytes(dir / "history.db-wal");
  const auto wal = parseWal(bytes);
  ASSERT_TRUE(wal.has_value());
  ASSERT_TRUE(wal->headerValid);
  ASSERT_GT(wal->validFrames, 0u);
  EXPECT_GT(wal->committedFrames, 0u);
  // Every frame of the current log chains over its stored bytes; at most
  // the one being written when the writer died does not.
  std::size_t broken = 0;
  for (std::size_t i = wal->validFrames; i < wal->frames.size(); ++i)
    if (wal->frames[i].currentSalt) ++broken;
  EXPECT_LE(broken, 1u);
  expectNoPlaintextChecksum(*wal, bytes, main.data());

  ClipStore store(path.string(), fixtureKey(), ClipStore::Tokenizer::trigram);
  for (std::int64_t r : reported) ASSERT_TRUE(store.clip(r).has_value()) << "lost committed clip " << r;
  EXPECT_GE(store.count(), std::int64_t(reported.size()));
}

TEST(CipherWal, ATransactionThatSpillsKeepsTheChainOverStoredBytes) {
  TempDir live, crashed;
  Db db(live / "history.db");
  ASSERT_EQ(db.exec(kSettings), SQLITE_OK);
  // A tiny page cache: pages go to the log before the commit and are then
  // written again, which makes SQLite rewrite the frames' checksums.
  ASSERT_EQ(db.exec("PRAGMA wal_autocheckpoint=0; PRAGMA cache_size=5"), SQLITE_OK);
  ASSERT_EQ(db.exec(kSchema), SQLITE_OK);
  ASSERT_EQ(insertClips(db, 300, 300), SQLITE_OK);
  ASSERT_EQ(db.exec("BEGIN; UPDATE clips SET text = text || ' again', search = search || ' a';"
                    "INSERT INTO clips(text, search) SELECT text, search FROM clips; COMMIT;"),
            SQLITE_OK)
      << db.lastError;
  ASSERT_EQ(db.exec("INSERT INTO clips(text, search) VALUES ('last', 'last')"), SQLITE_OK);
  const std::string expected = db.query("SELECT count(*), sum(length(text)) FROM clips");
  copyLive(live, crashed, {"history.db", "history.db-wal"});
  EXPECT_FALSE(fs::exists(live / "history.db-shm"));

  const auto main = readBytes(crashed / "history.db");
  const auto bytes = readBytes(crashed / "history.db-wal");
  const auto wal = parseWal(bytes);
  ASSERT_TRUE(wal.has_value());
  ASSERT_GT(wal->frames.size(), 100u);
  EXPECT_EQ(wal->validFrames, wal->frames.size());
  EXPECT_EQ(wal->committedFrames, wal->frames.size());
  expectNoPlaintextChecksum(*wal, bytes, main.data());

  Db again(crashed / "history.db");
  ASSERT_EQ(again.exec(kSettings), SQLITE_OK) << again.lastError;
  EXPECT_EQ(again.query("SELECT count(*), sum(length(text)) FROM clips"), expected);
  EXPECT_EQ(again.query("PRAGMA integrity_check"), "ok");
}

// Builds a history with the store, then the log of one more commit as
// another SQLCipher 4 client would leave it after a crash: the frames plain
// SQLite writes for that commit over the decrypted file, each page
// encrypted by the test and each checksum computed over the stored bytes
// (or, `overPlaintext`, over the plaintext, as this VFS once wrote them).
void buildForeignWal(const TempDir& dir, bool overPlaintext) {
  const fs::path path = dir / "history.db";
  {
    ClipStore store(path.string(), fixtureKey(), ClipStore::Tokenizer::trigram);
    store.insert(clip("written before the crash", 100), false);
    store.insert(clip("second clip", 200), false);
  }
  ASSERT_FALSE(fs::exists(dir / "history.db-wal"));
  const auto encrypted = readBytes(path);
  const auto plain = decryptFileIndependently(encrypted, kFixtureKeyBytes);
  ASSERT_TRUE(plain.has_value());
  TempDir work;
  writeBytes(work / "plain.db", *plain);
  sqlite3* p = nullptr;
  ASSERT_EQ(sqlite3_open_v2((work / "plain.db").c_str(), &p, SQLITE_OPEN_READWRITE, "unix"),
            SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(p,
                         "PRAGMA wal_autocheckpoint=0; UPDATE clips SET text = 'from the log', "
                         "search = 'from the log' WHERE id = 1;"
                         "INSERT INTO clips(kind, created, text, search) VALUES "
                         "(0, 300, 'only in the log', 'only in the log');",
                         nullptr, nullptr, nullptr),
            SQLITE_OK)
      << sqlite3_errmsg(p);
  const auto plainWalBytes = readBytes(work / "plain.db-wal");
  sqlite3_close(p);
  const auto plainWal = parseWal(plainWalBytes);
  ASSERT_TRUE(plainWal.has_value());
  ASSERT_GT(plainWal->committedFrames, 0u);

  std::vector<std::uint8_t> wal(plainWalBytes.begin(), plainWalBytes.begin() + 32);
  WalSum chain = plainWal->headerSum;
  for (std::size_t i = 0; i < plainWal->committedFrames; ++i) {
    const WalFrame& f = plainWal->frames[i];
    const std::uint8_t* h = plainWalBytes.data() + f.offset;
    std::uint8_t iv[16];
    ASSERT_EQ(RAND_bytes(iv, 16), 1);
    const auto page = encryptPageIndependently(h + 24, f.pgno, kFixtureKeyBytes, encrypted.data(), iv);
    std::uint8_t header[24];
    std::memcpy(header, h, 16);
    chain = walSum(plainWal->bigEndian, overPlaintext ? h + 24 : page.data(), 4096,
                   walSum(plainWal->bigEndian, header, 8, chain));
    setBe32(header + 16, chain.s0);
    setBe32(header + 20, chain.s1);
    wal.insert(wal.end(), header, header + 24);
    wal.insert(wal.end(), page.begin(), page.end());
  }
  writeBytes(dir / "history.db-wal", wal);
  const auto check = parseWal(wal);
  ASSERT_EQ(check->validFrames, overPlaintext ? 0u : plainWal->committedFrames);
}

TEST(CipherWal, ALogLeftBySqlcipherIsRecoveredByTheStore) {
  for (bool overPlaintext : {false, true}) {
    SCOPED_TRACE(overPlaintext ? "checksums over plaintext (earlier builds)"
                               : "checksums over the stored pages (SQLCipher 4)");
    TempDir dir;
    buildForeignWal(dir, overPlaintext);
    if (HasFatalFailure()) return;
    {
      ClipStore store((dir / "history.db").string(), fixtureKey(), ClipStore::Tokenizer::trigram);
      EXPECT_EQ(store.count(), 3);
      ASSERT_TRUE(store.clip(1).has_value());
      EXPECT_EQ(store.clip(1)->text, "from the log");
      EXPECT_EQ(store.search("only in the log", {}, 10).size(), 1u);
      store.insert(clip("after the crash", 400), false);
    }
    ClipStore store((dir / "history.db").string(), fixtureKey(), ClipStore::Tokenizer::trigram);
    EXPECT_EQ(store.count(), 4);
    EXPECT_EQ(store.clip(1)->text, "from the log");
  }
}

// An IV that makes bytes 16-17 of page 1's ciphertext spell `size` read as
// a page size (byte 16 high, byte 17 low-shifted): the first cipher block
// is AES(plaintext block XOR IV), so searching IVs costs one block each.
std::vector<std::uint8_t> ivSpelling(const std::uint8_t* plainBlock, unsigned size) {
  constexpr int batch = 4096;
  std::vector<std::uint8_t> ivs(16 * batch), in(16 * batch), out(16 * batch + 16);
  EVP_CIPHER_CTX* c = EVP_CIPHER_CTX_new();
  EVP_EncryptInit_ex(c, EVP_aes_256_ecb(), nullptr, kFixtureKeyBytes, nullptr);
  EVP_CIPHER_CTX_set_padding(c, 0);
  for (int round = 0; round < 1000; ++round) {
    RAND_bytes(ivs.data(), int(ivs.size()));
    for (std::size_t i = 0; i < ivs.size(); ++i) in[i] = ivs[i] ^ plainBlock[i % 16];
    int n = 0;
    EVP_EncryptUpdate(c, out.data(), &n, in.data(), int(in.size()));
    for (int b = 0; b < batch; ++b) {
      const std::uint8_t* block = out.data() + 16 * b;
      if ((unsigned(block[0]) << 8 | unsigned(block[1]) << 16) == size) {
        EVP_CIPHER_CTX_free(c);
        return {ivs.begin() + 16 * b, ivs.begin() + 16 * b + 16};
      }
    }
  }
  EVP_CIPHER_CTX_free(c);
  return {};
}

TEST(CipherWal, APageSizeMisreadFromTheEncryptedHeaderHeals) {
  for (unsigned size : {512u, 1024u, 2048u}) {
    SCOPED_TRACE(size);
    TempDir live, crashed;
    {
      Db db(live / "history.db");
      ASSERT_EQ(db.exec(kSettings), SQLITE_OK);
      ASSERT_EQ(db.exec("PRAGMA wal_autocheckpoint=0"), SQLITE_OK);
      ASSERT_EQ(db.exec(kSchema), SQLITE_OK);
      ASSERT_EQ(insertClips(db, 120), SQLITE_OK);
      // Page 1 lives in the log, as it does after most schema changes.
      copyLive(live, crashed, {"history.db", "history.db-wal"});
    }
    auto main = readBytes(crashed / "history.db");
    const auto page1 = decryptPageIndependently(main, 1, kFixtureKeyBytes);
    ASSERT_TRUE(page1.has_value());
    const auto iv = ivSpelling(page1->data() + 16, size);
    ASSERT_EQ(iv.size(), 16u);
    const auto reencrypted =
        encryptPageIndependently(page1->data(), 1, kFixtureKeyBytes, main.data(), iv.data());
    ASSERT_EQ(unsigned(reencrypted[16]) << 8 | unsigned(reencrypted[17]) << 16, size);
    std::copy(reencrypted.begin(), reencrypted.end(), main.begin());
    writeBytes(crashed / "history.db", main);
    ASSERT_TRUE(decryptPageIndependently(main, 1, kFixtureKeyBytes).has_value());

    for (int open = 0; open < 2; ++open) {
      Db db(crashed / "history.db");
      ASSERT_EQ(db.exec(kSettings), SQLITE_OK) << db.lastError;
      EXPECT_EQ(db.query("SELECT count(*) FROM clips"), std::to_string(120 + open));
      EXPECT_EQ(db.query("PRAGMA integrity_check"), "ok");
      ASSERT_EQ(db.exec("INSERT INTO clips(text, search) VALUES ('more', 'more')"), SQLITE_OK);
    }
  }
}

TEST(CipherWal, OneProcessHoldsTheHistoryAndSharesItBetweenItsConnections) {
  TempDir dir;
  const fs::path path = dir / "history.db";
  ClipStore writer(path.string(), fixtureKey(), ClipStore::Tokenizer::trigram);
  ClipStore reader(path.string(), fixtureKey(), ClipStore::Tokenizer::trigram);
  writer.insert(clip("shared in the process", 1), false);
  EXPECT_EQ(reader.search("shared", {}, 10).size(), 1u);
  reader.insert(clip("and back", 2), false);
  EXPECT_EQ(writer.count(), 2);
  EXPECT_FALSE(fs::exists(dir / "history.db-shm"));

  // Another process finds the database locked rather than sharing a
  // wal-index it cannot see: the read lock any SQLite takes before reading
  // (on the shared range after the pending byte) is refused. The child asks
  // the kernel directly: it must not use the SQLite state fork copied.
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    const int fd = ::open(path.c_str(), O_RDWR);
    struct flock shared = {};
    shared.l_type = F_RDLCK;
    shared.l_whence = SEEK_SET;
    shared.l_start = 0x40000000 + 2;
    shared.l_len = 510;
    _exit(fd >= 0 && fcntl(fd, F_SETLK, &shared) == -1 ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
}

}  // namespace
}  // namespace vd::test

namespace vd::test {
namespace {

TEST(CipherWal, ConnectionsTakingTurnsKeepOneChain) {
  TempDir live, crashed;
  Db a(live / "history.db"), b(live / "history.db");
  for (Db* db : {&a, &b})
    ASSERT_EQ(db->exec(kSettings + std::string("PRAGMA wal_autocheckpoint=0;")), SQLITE_OK);
  ASSERT_EQ(a.exec("CREATE TABLE t(x)"), SQLITE_OK);
  // Each insert logs one frame. The log starts over before each of the
  // first two, so the other connection's frame 1 follows this one's, and
  // then this one appends frame 2 behind the other's frame 1.
  for (Db* writer : {&a, &b, &a}) {
    if (writer != &a || a.query("SELECT count(*) FROM t") == "0")
      ASSERT_EQ(writer->exec("PRAGMA wal_checkpoint(RESTART)"), SQLITE_OK);
    ASSERT_EQ(writer->exec("INSERT INTO t VALUES ('turn')"), SQLITE_OK) << writer->lastError;
  }
  const std::string expected = a.query("SELECT count(*) FROM t");
  ASSERT_EQ(expected, "3");
  copyLive(live, crashed, {"history.db", "history.db-wal"});
  const auto wal = parseWal(readBytes(crashed / "history.db-wal"));
  ASSERT_TRUE(wal.has_value());
  std::size_t current = 0;
  for (const WalFrame& f : wal->frames) current += f.currentSalt;
  EXPECT_EQ(current, 2u);
  EXPECT_EQ(wal->validFrames, current);
  Db again(crashed / "history.db");
  ASSERT_EQ(again.exec(kSettings), SQLITE_OK) << again.lastError;
  EXPECT_EQ(again.query("SELECT count(*) FROM t"), expected);
}

}  // namespace
}  // namespace vd::test
