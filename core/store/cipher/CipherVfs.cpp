#include "core/store/CipherVfs.h"

namespace vd::CipherVfs {

// Interim pass-through: the default VFS until the encrypting one lands.
const char* name() {
  static const char* const n = [] {
    sqlite3_initialize();
    return sqlite3_vfs_find(nullptr)->zName;
  }();
  return n;
}

int prepareKeyedConnection(sqlite3* db) {
  int n = 80;
  return sqlite3_file_control(db, "main", SQLITE_FCNTL_RESERVE_BYTES, &n);
}

}  // namespace vd::CipherVfs
