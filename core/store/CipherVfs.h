#pragma once

#include <sqlite3.h>

namespace vd::CipherVfs {

// Registers the encrypting VFS once (thread-safe, idempotent) and returns its
// name for sqlite3_open_v2. A file opened through it is a SQLCipher 4 file
// once `PRAGMA key = "x'<64 hex>'"` has run on the connection, and a plain
// SQLite file without a key.
const char* name();

// After a successful `PRAGMA key`, makes a new database get the 80 reserved
// bytes per page that the encrypted format needs. Returns SQLITE_OK or an
// error code. Every keyed connection calls it before its first write.
int prepareKeyedConnection(sqlite3* db);

}  // namespace vd::CipherVfs
