#include "app/model/HistoryOpening.h"

#include <openssl/crypto.h>
#include <sqlite3.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <exception>
#include <fstream>
#include <utility>
#include <vector>

#include "app/model/BlobStoreFiles.h"
#include "app/model/ClipStoreHistory.h"
#include "app/model/InstanceLock.h"
#include "core/store/CipherVfs.h"
#include "core/store/ClipStore.h"
#include "core/store/cipher/PageCodec.h"
#include "core/util/Paths.h"

namespace vd {

namespace {

constexpr const char* openPrefix = "Could not open the history database: ";

// The store error as the user reads it: its case and its sentence.
std::string describe(const ClipStoreError& e) {
  return std::string(e.kind() == ClipStoreError::Kind::open ? "open" : "sql") + "(\"" + e.sentence() + "\")";
}

void setMode(const std::filesystem::path& p, mode_t mode) { ::chmod(p.c_str(), mode); }

std::filesystem::path withSuffix(const std::filesystem::path& p, const std::string& suffix) {
  return std::filesystem::path(p.string() + suffix);
}

// The history is the user's alone, whatever umask made its files.
void narrowModes(const std::filesystem::path& dataFolder) {
  const auto dbPath = dataFolder / "history.db";
  setMode(dataFolder, 0700);
  setMode(dbPath, 0600);
  setMode(withSuffix(dbPath, "-wal"), 0600);
  setMode(withSuffix(dbPath, "-shm"), 0600);
}

struct WipeKey {
  Bytes& key;
  ~WipeKey() { OPENSSL_cleanse(key.data(), key.size()); }
};

}  // namespace

// What a later attempt needs: how to open, the key and the instance lock.
struct HistoryOpening::Retry {
  HistoryOpening opening;
  Bytes key;
  InstanceLock lock;
  ~Retry() { OPENSSL_cleanse(key.data(), key.size()); }
};

HistoryOpening::FirstPage HistoryOpening::checkFirstPage(const std::filesystem::path& path, const Bytes& key,
                                                         std::string& failure) {
  std::error_code ec;
  if (!std::filesystem::exists(path, ec)) return ec ? FirstPage::cannotRead : FirstPage::absent;
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    failure = std::strerror(errno);
    return FirstPage::cannotRead;
  }
  std::vector<std::uint8_t> page(PageCodec::kPageSize);
  in.read(reinterpret_cast<char*>(page.data()), std::streamsize(page.size()));
  const auto got = std::size_t(in.gcount());
  if (in.bad()) {
    failure = std::strerror(errno);
    return FirstPage::cannotRead;
  }
  if (got == 0) return FirstPage::absent;
  if (got < page.size() || key.size() != PageCodec::kKeySize) return FirstPage::unreadable;

  PageCodec codec;
  PageCodec::Key k;
  PageCodec::Salt salt;
  std::copy(key.begin(), key.end(), k.begin());
  std::copy(page.begin(), page.begin() + PageCodec::kSaltSize, salt.begin());
  const bool keyed = codec.setKey(k, salt);
  // A plain fill of a dead buffer may be optimised away.
  OPENSSL_cleanse(k.data(), k.size());
  if (!keyed) {
    failure = "out of memory";
    return FirstPage::cannotRead;
  }
  std::vector<std::uint8_t> plain(PageCodec::kPageSize);
  const bool ok = codec.decrypt(1, page.data(), plain.data());
  return ok ? FirstPage::readable : FirstPage::unreadable;
}

bool HistoryOpening::unreadable(const std::filesystem::path& path, const Bytes& key, std::string* passing) {
  std::error_code ec;
  if (!std::filesystem::exists(path, ec)) return false;

  sqlite3* db = nullptr;
  int rc = sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_FULLMUTEX, CipherVfs::name());
  // Closing must not checkpoint: a log this connection could not read would
  // be judged empty and deleted, and the file it decides about would change.
  if (rc == SQLITE_OK) rc = sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
  // By the VFS's own call: SQL text would leave copies of the key in freed heap.
  if (rc == SQLITE_OK) rc = CipherVfs::key(db, key.data(), key.size());
  // Exclusive from the first read, so the wal-index stays in this
  // process's memory instead of -shm.
  if (rc == SQLITE_OK) rc = sqlite3_exec(db, "PRAGMA locking_mode=EXCLUSIVE;", nullptr, nullptr, nullptr);
  // The schema's first page and then every page: a wrong key shows on the
  // first, a damaged file on any.
  if (rc == SQLITE_OK) rc = sqlite3_exec(db, "SELECT count(*) FROM sqlite_master;", nullptr, nullptr, nullptr);
  bool damaged = false;
  if (rc == SQLITE_OK) {
    sqlite3_stmt* stmt = nullptr;
    rc = sqlite3_prepare_v2(db, "PRAGMA quick_check(1);", -1, &stmt, nullptr);
    if (rc == SQLITE_OK) {
      rc = sqlite3_step(stmt);
      if (rc == SQLITE_ROW) {
        auto text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0));
        damaged = !text || std::string(text) != "ok";
        rc = SQLITE_OK;
      }
    }
    sqlite3_finalize(stmt);
  }
  const int code = db ? sqlite3_extended_errcode(db) : rc;
  const std::string message = db ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
  sqlite3_close_v2(db);
  if (damaged) return true;
  if (rc == SQLITE_OK || rc == SQLITE_DONE) return false;
  const int primary = code & 0xff;
  const bool bad = primary == SQLITE_NOTADB || primary == SQLITE_CORRUPT || code == SQLITE_IOERR_AUTH ||
                   (rc & 0xff) == SQLITE_NOTADB || (rc & 0xff) == SQLITE_CORRUPT;
  if (!bad && passing) *passing = message;
  return bad;
}

bool HistoryOpening::historyOnDisk(const std::filesystem::path& dataFolder) {
  const auto dbPath = dataFolder / "history.db";
  for (const char* suffix : {"", "-wal", "-journal"}) {
    std::error_code ec;
    const auto status = std::filesystem::status(withSuffix(dbPath, suffix), ec);
    if (status.type() == std::filesystem::file_type::not_found) continue;
    if (ec) return true;
    const auto size = std::filesystem::file_size(withSuffix(dbPath, suffix), ec);
    if (ec || size > 0) return true;
  }
  std::error_code ec;
  std::filesystem::directory_iterator blobs(dataFolder / "blobs", ec);
  if (ec) return ec != std::errc::no_such_file_or_directory;
  return blobs != std::filesystem::directory_iterator();
}

OpenedHistory HistoryOpening::open() const {
  OpenedHistory out;
  auto say = [this](const std::string& line) {
    if (log) log(line);
  };

  Paths::ensurePrivateFolder(dataFolder);

  // The lock comes before the key: two first starts that both asked the
  // keyring first would each find no key and make one of their own.
  InstanceLock lock;
  const auto taken = heldLock && heldLock->held()
                         ? InstanceLock::Outcome::acquired
                         : InstanceLock::acquire(dataFolder / "vandrel.lock", lock);
  if (heldLock && heldLock->held()) lock = std::move(*heldLock);
  switch (taken) {
    case InstanceLock::Outcome::acquired: break;
    case InstanceLock::Outcome::heldElsewhere:
      out.storeError = std::string(openPrefix) + "another Vandrel is using this history";
      say("store open failed: another instance holds the lock");
      narrowModes(dataFolder);
      return out;
    case InstanceLock::Outcome::unavailable:
      // A file system without locks must not keep the user from the history.
      say("instance lock unavailable");
      break;
  }

  Bytes key;
  // The stores keep copies of their own; this one is wiped however the
  // opening ends.
  WipeKey wipeKey{key};
  try {
    key = fetchKey(historyOnDisk(dataFolder));
  } catch (const std::exception& e) {
    out.storeError = std::string("Keychain: ") + e.what();
    say(*out.storeError);
    narrowModes(dataFolder);
    return out;
  }
  return openDatabase(key, std::move(lock));
}

OpenedHistory HistoryOpening::openDatabase(const Bytes& key, InstanceLock lock) const {
  OpenedHistory out;
  auto say = [this](const std::string& line) {
    if (log) log(line);
  };
  const auto dbPath = dataFolder / "history.db";
  const auto blobPath = dataFolder / "blobs";
  // A failure that may pass leaves a way to try again, holding on to the
  // key and to the lock, so that no second instance starts meanwhile.
  auto mayPass = [&] {
    std::shared_ptr<Retry> retry(new Retry{*this, key, std::move(lock)});
    retry->opening.heldLock = nullptr;
    // The same failure again and again says nothing new.
    if (log)
      retry->opening.log = [log = log](const std::string& line) {
        if (line != "store open failed") log(line);
      };
    out.reopen = [retry] { return retry->opening.openDatabase(retry->key, std::move(retry->lock)); };
  };
  bool movedAside = false;

  // Moves the database aside whole, or not at all. Companions left behind
  // would be taken for the fresh database's own (a journal would even be
  // played back into it), and a blob folder left behind would have every
  // file swept as unreferenced by the fresh history. The blob folder goes
  // first and the database last, so that a failure part way leaves nothing
  // the next start could misread; what was moved is moved back.
  auto moveAside = [&]() -> bool {
    const std::string stamp = ".unreadable-" + std::to_string(unixSeconds ? unixSeconds() : 0);
    std::string aside = stamp;
    std::error_code ec;
    auto taken = [&](const std::string& name) {
      for (const char* part : {"", "-blobs", "-journal", "-wal", "-shm"})
        if (std::filesystem::exists(withSuffix(dbPath, name + part), ec)) return true;
      return false;
    };
    // A rename would replace an earlier history moved aside in the same second.
    for (int n = 1; taken(aside); ++n) aside = stamp + "-" + std::to_string(n);

    std::vector<std::pair<std::filesystem::path, std::filesystem::path>> moves;
    if (std::filesystem::exists(blobPath, ec)) moves.emplace_back(blobPath, withSuffix(dbPath, aside + "-blobs"));
    for (const char* companion : {"-journal", "-wal", "-shm"}) {
      if (std::filesystem::exists(withSuffix(dbPath, companion), ec))
        moves.emplace_back(withSuffix(dbPath, companion), withSuffix(dbPath, aside + companion));
    }
    moves.emplace_back(dbPath, withSuffix(dbPath, aside));
    for (std::size_t i = 0; i < moves.size(); ++i) {
      std::filesystem::rename(moves[i].first, moves[i].second, ec);
      if (!ec) continue;
      say("store move aside failed: " + ec.message());
      while (i-- > 0) std::filesystem::rename(moves[i].second, moves[i].first, ec);
      return false;
    }
    return true;
  };
  auto openStore = [&]() -> std::unique_ptr<ClipStore> {
    return std::make_unique<ClipStore>(dbPath.string(), key, ClipStore::Tokenizer::trigram);
  };
  auto openBlobs = [&] { out.blobs = std::make_unique<BlobStoreFiles>(std::make_unique<BlobStore>(blobPath, key)); };

  // The first page is checked before the database library sees the file: a
  // connection that cannot read the file could still tidy its log away on
  // closing, and the moved-aside history would lose its last changes.
  std::string failure;
  FirstPage first = checkFirstPage(dbPath, key, failure);
  // A torn first page may have a whole copy in the log, which SQLite reads
  // in its place. Not with a journal beside it: SQLite would play that back
  // (or delete it) before it could say anything about the file.
  std::error_code ec;
  if (first == FirstPage::unreadable && std::filesystem::exists(withSuffix(dbPath, "-wal"), ec) &&
      !std::filesystem::exists(withSuffix(dbPath, "-journal"), ec) && !unreadable(dbPath, key))
    first = FirstPage::readable;
  switch (first) {
    case FirstPage::absent:
    case FirstPage::readable: break;
    case FirstPage::cannotRead:
      out.storeError = std::string(openPrefix) + "open(\"" + failure + "\")";
      say("store open failed");
      narrowModes(dataFolder);
      mayPass();
      return out;
    case FirstPage::unreadable:
      out.storeError = std::string(openPrefix) + describe(ClipStoreError::open(ClipStoreError::unreadable));
      say("store open failed");
      if (!moveAside()) {
        narrowModes(dataFolder);
        return out;
      }
      movedAside = true;
      break;
  }

  std::unique_ptr<ClipStore> db;
  bool passing = false;
  try {
    db = openStore();
  } catch (const ClipStoreError& e) {
    out.storeError = openPrefix + describe(e);
    say("store open failed");
    // The key fits, yet the file cannot be opened: damaged further in, or a
    // passing trouble that must leave the file alone.
    std::string why;
    if (unreadable(dbPath, key, &why)) {
      if (moveAside()) {
        movedAside = true;
        try {
          db = openStore();
        } catch (const ClipStoreError& again) {
          out.storeError = openPrefix + describe(again);
          say("store open failed");
        }
      }
    } else {
      // The store's own sentence takes any failure of its first read for a
      // wrong key; a busy or locked file says what it is.
      if (!why.empty()) out.storeError = openPrefix + describe(ClipStoreError::open(why));
      passing = true;
    }
  } catch (const std::exception& e) {
    out.storeError = openPrefix + std::string(e.what());
    say("store open failed");
    passing = true;
  }

  narrowModes(dataFolder);
  openBlobs();
  if (db)
    out.store = std::make_unique<ClipStoreHistory>(std::move(db), std::move(lock));
  else if (passing && !movedAside)  // once moved, a failure is no reason to move again
    mayPass();
  return out;
}

}  // namespace vd
