#pragma once

#include <memory>

#include <sqlite3.h>

#include "core/store/cipher/CipherKeyState.h"

namespace vd {

// One file opened through the encrypting VFS: a wrapper around the file of
// the VFS below that encrypts and verifies pages on their way to and from the
// disk. What a page is depends on the kind of file: the main database is cut
// into whole pages, a WAL into frames after its header, a rollback journal
// into records of page number, page image and checksum. The checksums of
// frames and records are translated between SQLite's, over plaintext, and
// SQLCipher's, over the stored bytes. Everything else (file headers, locks)
// passes through.
struct CipherFile {
  enum class Kind { mainDb, wal, journal, plain };

  sqlite3_file base;   // must stay first: SQLite sees this
  sqlite3_file* real;  // the lower VFS's file, allocated right after this struct
  struct Impl;
  Impl* impl;

  // Called as a main database file closes, with the name it was opened by.
  using CloseHook = void (*)(const char* name, const CipherKeyState* state);

  // Opens `name` through `lower` into `file` (of `sizeof(CipherFile) +
  // lower->szOsFile` bytes). On failure `file->pMethods` is null.
  static int open(sqlite3_vfs* lower, const char* name, sqlite3_file* file, int flags,
                  int* outFlags, Kind kind, std::shared_ptr<CipherKeyState> state,
                  CloseHook onClose);

  // Whether `file` is a main database of ours that has been given a key.
  static bool isKeyedMainDb(sqlite3_file* file);

  // The methods of every file this VFS opens; tells our files from others.
  static const sqlite3_io_methods* methods();
};

}  // namespace vd
