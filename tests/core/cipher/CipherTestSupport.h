#pragma once

#include <sqlite3.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/store/CipherVfs.h"

namespace vd::test {

inline const char* kFixtureKey =
    "PRAGMA key = \"x'000102030405060708090a0b0c0d0e0f101112131415161718191a1b1c1d1e1f'\";";
inline const char* kOtherKey =
    "PRAGMA key = \"x'ff0102030405060708090a0b0c0d0e0f101112131415161718191a1b1c1d1e1f'\";";

inline std::vector<std::uint8_t> readBytes(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline void writeBytes(const std::filesystem::path& p, const std::vector<std::uint8_t>& b) {
  std::ofstream out(p, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(b.data()), std::streamsize(b.size()));
}

// A fresh folder per test, removed afterwards.
class TempDir {
 public:
  TempDir() {
    std::string tmpl = (std::filesystem::temp_directory_path() / "vd-cipher-XXXXXX").string();
    path_ = mkdtemp(tmpl.data());
  }
  ~TempDir() { std::filesystem::remove_all(path_); }
  const std::filesystem::path& path() const { return path_; }
  std::filesystem::path operator/(const std::string& name) const { return path_ / name; }

 private:
  std::filesystem::path path_;
};

// One connection through the encrypting VFS, opened as the store opens it.
class Db {
 public:
  explicit Db(const std::filesystem::path& path, const char* keyPragma = kFixtureKey) {
    openRc = sqlite3_open_v2(path.c_str(), &db,
                             SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX,
                             CipherVfs::name());
    if (openRc == SQLITE_OK && keyPragma) {
      keyRc = exec(keyPragma);
      if (keyRc == SQLITE_OK) prepareRc = CipherVfs::prepareKeyedConnection(db);
    }
  }
  ~Db() { close(); }
  Db(const Db&) = delete;
  Db& operator=(const Db&) = delete;

  int close() {
    int rc = SQLITE_OK;
    if (db) rc = sqlite3_close(db);
    db = nullptr;
    return rc;
  }

  int exec(const std::string& sql) {
    char* err = nullptr;
    const int rc = sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &err);
    lastError = err ? err : "";
    sqlite3_free(err);
    return rc;
  }

  // Runs one query; every row's columns joined by "|", rows by "\n".
  // Returns the error message prefixed with "error: " on failure.
  std::string query(const std::string& sql) {
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db, sql.c_str(), -1, &st, nullptr) != SQLITE_OK)
      return std::string("error: ") + sqlite3_errmsg(db);
    std::string out;
    int rc;
    while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
      if (!out.empty()) out += "\n";
      for (int i = 0; i < sqlite3_column_count(st); ++i) {
        if (i) out += "|";
        const unsigned char* t = sqlite3_column_text(st, i);
        out += t ? reinterpret_cast<const char*>(t) : "NULL";
      }
    }
    std::string err = rc == SQLITE_DONE ? "" : std::string("error: ") + sqlite3_errmsg(db);
    sqlite3_finalize(st);
    return err.empty() ? out : err;
  }

  sqlite3* db = nullptr;
  int openRc = SQLITE_ERROR;
  int keyRc = SQLITE_OK;
  int prepareRc = SQLITE_OK;
  std::string lastError;
};

inline bool isError(const std::string& result) { return result.rfind("error: ", 0) == 0; }

// The settings every connection of the store runs first.
inline const char* kSettings =
    "PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL; PRAGMA temp_store=MEMORY; "
    "PRAGMA foreign_keys=ON;";

inline bool contains(const std::vector<std::uint8_t>& hay, const std::string& needle) {
  return std::search(hay.begin(), hay.end(), needle.begin(), needle.end()) != hay.end();
}

}  // namespace vd::test

namespace vd::test {

// A small copy of the history schema: a table and an external-content
// trigram index kept by triggers.
inline const char* kSchema =
    "CREATE TABLE IF NOT EXISTS clips(id INTEGER PRIMARY KEY AUTOINCREMENT, text TEXT NOT NULL, "
    "search TEXT NOT NULL DEFAULT '');"
    "CREATE VIRTUAL TABLE IF NOT EXISTS clips_fts USING fts5(search, content='clips', "
    "content_rowid='id', tokenize='trigram');"
    "CREATE TRIGGER IF NOT EXISTS clips_ai AFTER INSERT ON clips BEGIN "
    "INSERT INTO clips_fts(rowid, search) VALUES (new.id, new.search); END;"
    "CREATE TRIGGER IF NOT EXISTS clips_ad AFTER DELETE ON clips BEGIN "
    "INSERT INTO clips_fts(clips_fts, rowid, search) VALUES('delete', old.id, old.search); END;";

// Inserts `rows` clips, each `size` bytes long, in one transaction.
inline int insertClips(Db& db, int rows, int size = 200, const std::string& tag = "clip") {
  sqlite3_stmt* st = nullptr;
  if (db.exec("BEGIN") != SQLITE_OK) return SQLITE_ERROR;
  if (sqlite3_prepare_v2(db.db, "INSERT INTO clips(text, search) VALUES (?1, ?1)", -1, &st,
                         nullptr) != SQLITE_OK)
    return SQLITE_ERROR;
  int rc = SQLITE_OK;
  for (int i = 0; i < rows && rc == SQLITE_OK; ++i) {
    std::string text = tag + " " + std::to_string(i) + " ";
    while (int(text.size()) < size) text += "lorem ipsum dolor " + std::to_string(i * 31 % 977) + " ";
    text.resize(std::size_t(size));
    sqlite3_bind_text(st, 1, text.c_str(), int(text.size()), SQLITE_TRANSIENT);
    rc = sqlite3_step(st) == SQLITE_DONE ? SQLITE_OK : sqlite3_errcode(db.db);
    sqlite3_reset(st);
  }
  sqlite3_finalize(st);
  if (rc != SQLITE_OK) {
    db.exec("ROLLBACK");
    return rc;
  }
  return db.exec("COMMIT");
}

}  // namespace vd::test
