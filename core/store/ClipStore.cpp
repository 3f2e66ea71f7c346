#include "core/store/ClipStore.h"

#include <sqlite3.h>

#include <openssl/crypto.h>

#include "core/store/CipherVfs.h"
#include "core/store/SqliteStatement.h"

namespace vd {

namespace {

// Read-write, create, full mutex.
constexpr int kOpenFlags = 0x10006;
static_assert(kOpenFlags == (SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX));

constexpr int kBusyTimeoutMs = 3000;

constexpr const char* kSettings =
    "PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL; PRAGMA temp_store=MEMORY; "
    "PRAGMA foreign_keys=ON;";

// The clips table is created without title and titlesrc: the migration adds
// them, so a new file and an upgraded one end up with the same column order.
constexpr const char* kSchemaHead =
    "CREATE TABLE IF NOT EXISTS clips("
    "id INTEGER PRIMARY KEY AUTOINCREMENT, "
    "kind INTEGER NOT NULL, "
    "created REAL NOT NULL, "
    "app TEXT, "
    "appname TEXT, "
    "text TEXT NOT NULL, "
    "thumb BLOB, "
    "blob TEXT, "
    "size INTEGER NOT NULL DEFAULT 0, "
    "pinned INTEGER NOT NULL DEFAULT 0, "
    "secret INTEGER NOT NULL DEFAULT 0, "
    "expires REAL, "
    "original TEXT, "
    "note TEXT NOT NULL DEFAULT '', "
    "ocr TEXT NOT NULL DEFAULT '', "
    "meta TEXT NOT NULL DEFAULT '', "
    "fp TEXT NOT NULL DEFAULT '', "
    "search TEXT NOT NULL DEFAULT '');"
    "CREATE INDEX IF NOT EXISTS clips_created ON clips(created);"
    "CREATE INDEX IF NOT EXISTS clips_fp ON clips(fp);"
    // The list of source applications reads this index alone, not every
    // clip's row.
    "CREATE INDEX IF NOT EXISTS clips_app ON clips(app, appname);"
    "CREATE TABLE IF NOT EXISTS tags("
    "clip INTEGER NOT NULL REFERENCES clips(id) ON DELETE CASCADE, "
    "tag TEXT NOT NULL, "
    "PRIMARY KEY(clip, tag));"
    "CREATE TABLE IF NOT EXISTS boards("
    "id INTEGER PRIMARY KEY AUTOINCREMENT, "
    "name TEXT NOT NULL UNIQUE);"
    "CREATE TABLE IF NOT EXISTS board_clips("
    "board INTEGER NOT NULL REFERENCES boards(id) ON DELETE CASCADE, "
    "clip INTEGER NOT NULL REFERENCES clips(id) ON DELETE CASCADE, "
    "PRIMARY KEY(board, clip));"
    "CREATE TABLE IF NOT EXISTS queue("
    "pos INTEGER PRIMARY KEY AUTOINCREMENT, "
    "clip INTEGER NOT NULL REFERENCES clips(id) ON DELETE CASCADE);"
    "CREATE TABLE IF NOT EXISTS snippets("
    "id INTEGER PRIMARY KEY AUTOINCREMENT, "
    "trigger TEXT NOT NULL UNIQUE, "
    "title TEXT NOT NULL, "
    "body TEXT NOT NULL);";

// The full-text index and its triggers are the migration's (they follow the
// layout version).
std::string schema() { return kSchemaHead; }

}  // namespace

ClipStore::ClipStore(const std::string& path, std::optional<Bytes> key, Tokenizer tokenizer)
    : tokenizer_(tokenizer) {
  // This copy of the key is wiped however the opening ends.
  struct WipeKey {
    std::optional<Bytes>& key;
    ~WipeKey() {
      if (key) OPENSSL_cleanse(key->data(), key->size());
    }
  } wipeKey{key};
  // Refused before the file is touched: a short key would silently become a
  // different key, a long one would be cut.
  if (key && key->size() != keySize) {
    throw ClipStoreError::open("the history key must be 32 bytes");
  }
  const int rc = sqlite3_open_v2(path.c_str(), &db_, kOpenFlags, CipherVfs::name());
  if (rc != SQLITE_OK) {
    std::string message = db_ ? sqlite3_errmsg(db_) : sqlite3_errstr(rc);
    sqlite3_close_v2(db_);
    db_ = nullptr;
    throw ClipStoreError::open(message);
  }
  // Another connection writing (or checkpointing) the file holds its lock
  // for moments only; waiting for it beats failing the write at once.
  sqlite3_busy_timeout(db_, kBusyTimeoutMs);
  try {
    if (key) {
      // Handed to the VFS directly: SQL text holding the key would be copied
      // into heap blocks that SQLite frees without wiping.
      const int krc = CipherVfs::key(db_, key->data(), key->size());
      if (krc != SQLITE_OK) throw ClipStoreError::sql(sqlite3_errstr(krc));
      const int prc = CipherVfs::prepareKeyedConnection(db_);
      if (prc != SQLITE_OK) throw ClipStoreError::sql(sqlite3_errstr(prc));
    } else if (const int prc = CipherVfs::allowPlain(db_); prc != SQLITE_OK) {
      throw ClipStoreError::sql(sqlite3_errstr(prc));
    }
    // The first statement that reads the file: a wrong key, a damaged file
    // or one that is no database fails here, before anything is written.
    try {
      exec(kSettings);
    } catch (const ClipStoreError&) {
      throw ClipStoreError::open(ClipStoreError::unreadable);
    }
    // Every page read from an encrypted file is authenticated and decrypted,
    // so a cache large enough for the indexes the search walks pays off. A
    // failure only costs speed.
    try {
      exec("PRAGMA cache_size = -16384;");
    } catch (const ClipStoreError&) {
    }
    exec(schema());
    migrate();
  } catch (...) {
    sqlite3_close_v2(db_);
    db_ = nullptr;
    throw;
  }
}

std::uint64_t ClipStore::dataVersion() const {
  unsigned int version = 0;
  sqlite3_file_control(db_, "main", SQLITE_FCNTL_DATA_VERSION, &version);
  return version;
}

ClipStore::~ClipStore() {
  releaseTokenizer();
  if (db_) sqlite3_close_v2(db_);
}

void ClipStore::exec(const std::string& sql) {
  char* error = nullptr;
  if (sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, &error) != SQLITE_OK) {
    std::string message = error ? error : "?";
    sqlite3_free(error);
    throw ClipStoreError::sql(message);
  }
  sqlite3_free(error);
}

void ClipStore::run(const std::string& sql, const std::vector<Arg>& args, const RowReader& row) {
  SqliteStatement stmt(db_, sql);
  stmt.bind(args);
  if (row) {
    stmt.run(row);
  } else {
    stmt.run();
  }
}

void ClipStore::runQuietly(const std::string& sql, const std::vector<Arg>& args,
                           const RowReader& row) {
  try {
    run(sql, args, row);
  } catch (const ClipStoreError&) {
    // Display reads keep what they read before the failure.
  }
}

namespace {

// Runs body between begin and commit; on any failure undoes it and passes the
// failure on (a failed undo must not hide the reason).
void framed(ClipStore& store, const char* begin, const char* commit, const char* undo,
            const std::function<void()>& body) {
  store.exec(begin);
  try {
    body();
    store.exec(commit);
  } catch (...) {
    try {
      store.exec(undo);
    } catch (const ClipStoreError&) {
    }
    throw;
  }
}

}  // namespace

void ClipStore::transaction(const std::function<void()>& body) {
  framed(*this, "BEGIN", "COMMIT", "ROLLBACK", body);
}

void ClipStore::atomically(const std::function<void()>& body) {
  if (!sqlite3_get_autocommit(db_)) {
    framed(*this, "SAVEPOINT atomically", "RELEASE atomically",
           "ROLLBACK TO atomically; RELEASE atomically", body);
    return;
  }
  // Immediate: the write lock is taken (or waited for) before the first
  // read, so a read inside cannot later fail to become a write because
  // another connection wrote in between.
  framed(*this, "BEGIN IMMEDIATE", "COMMIT", "ROLLBACK", body);
}

}  // namespace vd
