#pragma once

#include <cstddef>
#include <cstdint>

#include <sqlite3.h>

// The encrypted history database: a SQLite VFS over the default unix one that
// reads and writes the SQLCipher 4 default file format with a raw key. The
// codec of one page is core/store/cipher/PageCodec.h.
//
// A connection opened through it is keyed, before anything else, by
// CipherVfs::key() (or the SQL form `PRAGMA key = "x'<64 hex digits>'"`,
// kept for those who use it; SQLite copies SQL text into heap blocks it
// frees without wiping, so the store never uses it), then
// CipherVfs::prepareKeyedConnection(). A connection that asks for none with
// CipherVfs::allowPlain() gets a plain SQLite file; any other unkeyed main
// database, such as an ATTACH or VACUUM INTO target of a keyed connection,
// reads and writes nothing. A wrong key, or a damaged or foreign file, fails
// the first read (SQLITE_NOTADB for page 1, SQLITE_IOERR_AUTH for another
// page) and nothing is written to the file, its WAL or its journal.
// Temporary files are refused (they would hold plaintext): keyed
// connections keep them in memory.
//
// The WAL and the rollback journal carry SQLCipher's checksums, computed
// over the stored (encrypted) pages. The wal-index lives in heap memory, so
// connections in one process share the database and other processes find
// it locked while it is open.
namespace vd::CipherVfs {

// Registers the encrypting VFS once (thread-safe, idempotent) and returns its
// name for sqlite3_open_v2.
const char* name();

// The file control that keys the main database of a connection of this VFS:
// its argument is a KeyArg. Outside SQL text the key is copied only into
// the VFS's own key state, which is wiped when the database closes.
inline constexpr int kKeyFileControl = 0x76644b01;
inline constexpr int kPlainFileControl = 0x76644b02;
struct KeyArg {
  const std::uint8_t* bytes;
  std::size_t size;
};

// Keys `db` with a raw 32-byte key. SQLITE_MISUSE for another size or a
// connection of another VFS; SQLITE_ERROR when the database has already
// been used without a key or under another key.
int key(sqlite3* db, const std::uint8_t* bytes, std::size_t size);

// Makes `db` a plain, unencrypted database. SQLITE_MISUSE when it is keyed
// or not a connection of this VFS.
int allowPlain(sqlite3* db);

// After the key, makes a new database get the 80 reserved bytes per page
// that the format needs and keeps temporary storage in memory. Returns
// SQLITE_OK or an error code (SQLITE_MISUSE when `db` is not a keyed
// connection of this VFS). Every keyed connection calls it before its first
// write.
int prepareKeyedConnection(sqlite3* db);

}  // namespace vd::CipherVfs
