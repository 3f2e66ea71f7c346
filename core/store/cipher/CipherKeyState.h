#pragma once

#include <cstdint>
#include <mutex>
#include <string_view>

#include <sqlite3.h>

#include "core/store/cipher/PageCodec.h"

namespace vd {

// The key of one open database, shared by its main file and the WAL and
// rollback journal that belong to it, so that all three encrypt alike.
// `generation` moves whenever the key or the salt changes, which tells each
// file's codec to take the new values.
struct CipherKeyState {
  CipherKeyState() = default;
  CipherKeyState(const CipherKeyState&) = delete;
  CipherKeyState& operator=(const CipherKeyState&) = delete;
  // The key is wiped when the last file of the database closes.
  ~CipherKeyState();

  std::mutex mutex;
  bool keyed = false;
  PageCodec::Key key{};
  bool hasSalt = false;
  PageCodec::Salt salt{};
  std::uint64_t generation = 0;
  // The main database's own file, to read the salt from when a WAL or a
  // journal needs it first. Set while the main file is open.
  sqlite3_file* mainFile = nullptr;
  // Pages went through the main file before any key: keying now would mix
  // plaintext and encrypted pages.
  bool plainIo = false;
  // The opener asked for a plain database. Without this, a main file that
  // has no key reads and writes nothing: a keyed connection's ATTACH or
  // VACUUM INTO would otherwise write plaintext through this VFS.
  bool plainAllowed = false;
  // Pages went through under the current key: it can no longer change.
  bool keyedIo = false;
  // The `generation` whose key was shown right by page 1 of the main file.
  std::uint64_t provenGeneration = ~std::uint64_t(0);
  // Whether the main file, read without a key, starts with a salt instead
  // of the SQLite magic: 0 not known yet, 1 plain, -1 encrypted.
  int mainLooksEncrypted = 0;

  // Takes `key` as the database's key; the caller holds `mutex`. Returns
  // null, or why the key cannot be taken now.
  const char* takeKey(const PageCodec::Key& key);

  // Reads the key out of a `PRAGMA key` value: exactly x'<64 hex digits>'.
  // False when the value has another form.
  static bool parseRawKey(std::string_view value, PageCodec::Key& key);
};

}  // namespace vd
