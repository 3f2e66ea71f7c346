#include "core/store/CipherVfs.h"

#include <sys/stat.h>

#include <memory>
#include <mutex>
#include <unordered_map>

#include "core/store/cipher/CipherFile.h"

namespace vd::CipherVfs {

namespace {

constexpr const char* kName = "vd-cipher";

// The key state of every main database open through this VFS, by the name
// pointer its xOpen received: a WAL or journal finds its database's state
// through sqlite3_filename_database(), which returns that very pointer.
struct Registry {
  std::mutex mutex;
  std::unordered_map<const char*, std::shared_ptr<CipherKeyState>> byName;
};

// Never destroyed: a store held by a process-wide object closes its files
// after static destructors have run, and must still find the registry then.
Registry& registry() {
  static Registry* r = new Registry;
  return *r;
}

sqlite3_vfs* lower(sqlite3_vfs* vfs) { return static_cast<sqlite3_vfs*>(vfs->pAppData); }

void forget(const char* dbName, const CipherKeyState* state) {
  Registry& r = registry();
  std::lock_guard lock(r.mutex);
  auto it = r.byName.find(dbName);
  if (it != r.byName.end() && it->second.get() == state) r.byName.erase(it);
}

std::shared_ptr<CipherKeyState> stateOf(const char* dbName) {
  Registry& r = registry();
  std::lock_guard lock(r.mutex);
  auto it = r.byName.find(dbName);
  return it == r.byName.end() ? nullptr : it->second;
}

int xOpen(sqlite3_vfs* vfs, sqlite3_filename name, sqlite3_file* file, int flags, int* outFlags) {
  file->pMethods = nullptr;
  constexpr int tempFiles = SQLITE_OPEN_TEMP_DB | SQLITE_OPEN_TEMP_JOURNAL |
                            SQLITE_OPEN_SUBJOURNAL | SQLITE_OPEN_TRANSIENT_DB;
  if (flags & tempFiles) {
    // Temporary files would hold plaintext pages; connections on this VFS
    // keep them in memory (temp_store=MEMORY).
    sqlite3_log(SQLITE_CANTOPEN, "cipher: temporary files are refused; use temp_store=MEMORY");
    return SQLITE_CANTOPEN;
  }
  using Kind = CipherFile::Kind;
  Kind kind = Kind::plain;
  std::shared_ptr<CipherKeyState> state;
  if ((flags & SQLITE_OPEN_MAIN_DB) && name) {
    kind = Kind::mainDb;
    state = std::make_shared<CipherKeyState>();
  } else if ((flags & (SQLITE_OPEN_WAL | SQLITE_OPEN_MAIN_JOURNAL)) && name) {
    kind = (flags & SQLITE_OPEN_WAL) ? Kind::wal : Kind::journal;
    state = stateOf(sqlite3_filename_database(name));
  }
  if (!state) state = std::make_shared<CipherKeyState>();

  // A database this VFS creates is private to the user, and SQLite gives its
  // -wal, -shm and journal the same mode.
  struct stat st;
  const bool creates = kind == Kind::mainDb && (flags & SQLITE_OPEN_CREATE) &&
                       ::stat(name, &st) != 0;
  const int rc = CipherFile::open(lower(vfs), name, file, flags, outFlags, kind, state,
                                  kind == Kind::mainDb ? forget : nullptr);
  if (rc != SQLITE_OK) return rc;
  if (creates) ::chmod(name, 0600);
  if (kind == Kind::mainDb) {
    Registry& r = registry();
    std::lock_guard lock(r.mutex);
    r.byName[name] = state;
  }
  return SQLITE_OK;
}

int xDelete(sqlite3_vfs* v, const char* name, int syncDir) {
  return lower(v)->xDelete(lower(v), name, syncDir);
}
int xAccess(sqlite3_vfs* v, const char* name, int flags, int* out) {
  return lower(v)->xAccess(lower(v), name, flags, out);
}
int xFullPathname(sqlite3_vfs* v, const char* name, int n, char* out) {
  return lower(v)->xFullPathname(lower(v), name, n, out);
}
void* xDlOpen(sqlite3_vfs* v, const char* name) { return lower(v)->xDlOpen(lower(v), name); }
void xDlError(sqlite3_vfs* v, int n, char* out) { lower(v)->xDlError(lower(v), n, out); }
void (*xDlSym(sqlite3_vfs* v, void* h, const char* sym))(void) {
  return lower(v)->xDlSym(lower(v), h, sym);
}
void xDlClose(sqlite3_vfs* v, void* h) { lower(v)->xDlClose(lower(v), h); }
int xRandomness(sqlite3_vfs* v, int n, char* out) { return lower(v)->xRandomness(lower(v), n, out); }
int xSleep(sqlite3_vfs* v, int us) { return lower(v)->xSleep(lower(v), us); }
int xCurrentTime(sqlite3_vfs* v, double* out) { return lower(v)->xCurrentTime(lower(v), out); }
int xGetLastError(sqlite3_vfs* v, int n, char* out) {
  return lower(v)->xGetLastError(lower(v), n, out);
}
int xCurrentTimeInt64(sqlite3_vfs* v, sqlite3_int64* out) {
  return lower(v)->xCurrentTimeInt64(lower(v), out);
}

sqlite3_vfs* build() {
  sqlite3_initialize();
  // The unix VFS in its exclusive form: the process holds the database
  // alone while it is open, and so keeps the wal-index in heap memory that
  // its connections share. A -shm file would hold SQLite's running checksum
  // over the plaintext pages, and stay on disk after a crash.
  sqlite3_vfs* unix = sqlite3_vfs_find("unix-excl");
  if (!unix) unix = sqlite3_vfs_find("unix");
  if (!unix) unix = sqlite3_vfs_find(nullptr);
  static sqlite3_vfs v{};
  v.iVersion = 2;
  v.szOsFile = int(sizeof(CipherFile)) + unix->szOsFile;
  v.mxPathname = unix->mxPathname;
  v.zName = kName;
  v.pAppData = unix;
  v.xOpen = xOpen;
  v.xDelete = xDelete;
  v.xAccess = xAccess;
  v.xFullPathname = xFullPathname;
  v.xDlOpen = xDlOpen;
  v.xDlError = xDlError;
  v.xDlSym = xDlSym;
  v.xDlClose = xDlClose;
  v.xRandomness = xRandomness;
  v.xSleep = xSleep;
  v.xCurrentTime = xCurrentTime;
  v.xGetLastError = xGetLastError;
  v.xCurrentTimeInt64 = xCurrentTimeInt64;
  sqlite3_vfs_register(&v, 0);
  return &v;
}

}  // namespace

const char* name() {
  static sqlite3_vfs* const vfs = build();
  return vfs->zName;
}

namespace {

bool isOurs(sqlite3* db) {
  sqlite3_file* file = nullptr;
  return db && sqlite3_file_control(db, "main", SQLITE_FCNTL_FILE_POINTER, &file) == SQLITE_OK &&
         file && file->pMethods == CipherFile::methods();
}

}  // namespace

int key(sqlite3* db, const std::uint8_t* bytes, std::size_t size) {
  if (!isOurs(db) || !bytes || size != PageCodec::kKeySize) return SQLITE_MISUSE;
  KeyArg arg{bytes, size};
  return sqlite3_file_control(db, "main", kKeyFileControl, &arg);
}

int allowPlain(sqlite3* db) {
  if (!isOurs(db)) return SQLITE_MISUSE;
  return sqlite3_file_control(db, "main", kPlainFileControl, nullptr);
}

int prepareKeyedConnection(sqlite3* db) {
  sqlite3_file* file = nullptr;
  if (sqlite3_file_control(db, "main", SQLITE_FCNTL_FILE_POINTER, &file) != SQLITE_OK ||
      !CipherFile::isKeyedMainDb(file))
    return SQLITE_MISUSE;
  int reserve = int(PageCodec::kReserve);
  int rc = sqlite3_file_control(db, "main", SQLITE_FCNTL_RESERVE_BYTES, &reserve);
  if (rc != SQLITE_OK) return rc;
  // Temporary tables, indexes and sort runs stay off the disk.
  return sqlite3_exec(db, "PRAGMA temp_store=MEMORY;", nullptr, nullptr, nullptr);
}

}  // namespace vd::CipherVfs
