#pragma once

#include <sqlite3.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>

#include "core/model/Bytes.h"
#include "core/store/CipherVfs.h"
#include "core/store/ClipStore.h"

namespace vd::testing {

// A private folder that is removed with everything in it.
class TempDir {
 public:
  TempDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "vd-store-XXXXXX").string();
    if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
    path_ = pattern;
  }
  ~TempDir() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  const std::filesystem::path& path() const { return path_; }
  std::string file(const std::string& name) const { return (path_ / name).string(); }

 private:
  std::filesystem::path path_;
};

inline Bytes fixtureKey() {
  Bytes key(32);
  for (int i = 0; i < 32; ++i) key[i] = static_cast<std::uint8_t>(i);
  return key;
}

inline Bytes otherKey() {
  Bytes key(32, 0x5a);
  return key;
}

// Until the encrypting layer is linked in, the store runs over the plain
// default VFS and the tests that need real encryption skip.
inline bool cipherAvailable() {
  sqlite3_initialize();
  return std::string(CipherVfs::name()) != sqlite3_vfs_find(nullptr)->zName;
}

inline std::string readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline void writeFile(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// A raw connection for looking at a store from outside: plain, or keyed the
// way the store keys its own connection.
class RawDb {
 public:
  explicit RawDb(const std::string& path, const std::optional<Bytes>& key = std::nullopt) {
    if (!key) {
      if (sqlite3_open(path.c_str(), &db_) != SQLITE_OK) throw std::runtime_error("open failed");
      return;
    }
    if (sqlite3_open_v2(path.c_str(), &db_,
                        SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX,
                        CipherVfs::name()) != SQLITE_OK) {
      throw std::runtime_error("open failed");
    }
    static constexpr char digits[] = "0123456789abcdef";
    std::string sql = "PRAGMA key = \"x'";
    for (std::uint8_t b : *key) {
      sql += digits[b >> 4];
      sql += digits[b & 15];
    }
    exec(sql + "'\";");
    if (CipherVfs::prepareKeyedConnection(db_) != SQLITE_OK) {
      throw std::runtime_error("keying failed");
    }
  }
  ~RawDb() { sqlite3_close(db_); }
  sqlite3* get() const { return db_; }
  void exec(const std::string& sql) {
    char* error = nullptr;
    if (sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, &error) != SQLITE_OK) {
      std::string m = error ? error : "?";
      sqlite3_free(error);
      throw std::runtime_error(m);
    }
  }
  // The first column of the first row as text ("" when there is none).
  std::string value(const std::string& sql) {
    sqlite3_stmt* s = nullptr;
    std::string out;
    if (sqlite3_prepare_v2(db_, sql.c_str(), -1, &s, nullptr) != SQLITE_OK) {
      throw std::runtime_error(sqlite3_errmsg(db_));
    }
    if (sqlite3_step(s) == SQLITE_ROW && sqlite3_column_text(s, 0)) {
      out.assign(reinterpret_cast<const char*>(sqlite3_column_text(s, 0)),
                 static_cast<std::size_t>(sqlite3_column_bytes(s, 0)));
    }
    sqlite3_finalize(s);
    return out;
  }

 private:
  sqlite3* db_ = nullptr;
};

inline ClipRecord textClip(std::string text, Date created = 1000, ClipKind kind = ClipKind::text) {
  ClipRecord r;
  r.kind = kind;
  r.created = created;
  r.text = std::move(text);
  return r;
}

}  // namespace vd::testing
