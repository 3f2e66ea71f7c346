#pragma once

#include <sqlite3.h>

// The encrypted history database: a SQLite VFS over the default unix one that
// reads and writes the SQLCipher 4 default file format with a raw key. The
// codec of one page is core/store/cipher/PageCodec.h.
//
// A connection opened through it is keyed by running, before anything else,
//   PRAGMA key = "x'<64 hex digits>'";
// then CipherVfs::prepareKeyedConnection(). Without a key the file is plain
// SQLite. A wrong key, or a damaged or foreign file, fails the first read
// (SQLITE_NOTADB for page 1, SQLITE_IOERR_AUTH for another page) and nothing
// is written to the file, its WAL or its journal. Temporary files are refused
// (they would hold plaintext): keyed connections keep them in memory.
namespace vd::CipherVfs {

// Registers the encrypting VFS once (thread-safe, idempotent) and returns its
// name for sqlite3_open_v2.
const char* name();

// After a successful `PRAGMA key`, makes a new database get the 80 reserved
// bytes per page that the format needs and keeps temporary storage in
// memory. Returns SQLITE_OK or an error code (SQLITE_MISUSE when `db` is not
// a keyed connection of this VFS). Every keyed connection calls it before
// its first write.
int prepareKeyedConnection(sqlite3* db);

}  // namespace vd::CipherVfs
