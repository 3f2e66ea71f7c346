#pragma once

#include <sqlite3.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/model/Bytes.h"
#include "core/store/ClipStoreArg.h"
#include "core/store/ClipStoreError.h"

namespace vd {

// One prepared statement of the store, finalized when it goes. Used where a
// statement runs many times with different arguments; failures throw `sql`
// with the connection's message.
class SqliteStatement {
 public:
  SqliteStatement(sqlite3* db, const std::string& sql) : db_(db) {
    // The whole text is handed over; only its first statement is compiled.
    if (sqlite3_prepare_v2(db, sql.c_str(), -1, &stmt_, nullptr) != SQLITE_OK) fail();
    // An empty text or one holding only a comment compiles to nothing.
    if (!stmt_) throw ClipStoreError::sql("not an SQL statement");
  }
  ~SqliteStatement() { sqlite3_finalize(stmt_); }
  SqliteStatement(const SqliteStatement&) = delete;
  SqliteStatement& operator=(const SqliteStatement&) = delete;

  sqlite3_stmt* get() const { return stmt_; }

  void bind(const std::vector<ClipStoreArg>& args) {
    int i = 1;
    for (const auto& arg : args) bindOne(i++, arg);
  }

  // Steps through every row, handing each to `row`, then resets so the
  // statement can run again.
  template <class RowFn>
  void run(RowFn&& row) {
    for (;;) {
      const int rc = sqlite3_step(stmt_);
      if (rc == SQLITE_ROW) {
        row(stmt_);
        continue;
      }
      if (rc == SQLITE_DONE) break;
      fail();
    }
    sqlite3_reset(stmt_);
    sqlite3_clear_bindings(stmt_);
  }
  void run() {
    run([](sqlite3_stmt*) {});
  }

  [[noreturn]] void fail() {
    // Read the message before finalizing: finalizing may replace it.
    std::string message = sqlite3_errmsg(db_);
    if (stmt_) sqlite3_reset(stmt_);
    throw ClipStoreError::sql(message.empty() ? "?" : message);
  }

 private:
  void bindOne(int i, const ClipStoreArg& arg) {
    // Lengths are always given, so a NUL inside a text is stored with it,
    // and an empty blob stays a zero-length blob rather than NULL.
    if (auto v = std::get_if<std::int64_t>(&arg.value)) {
      sqlite3_bind_int64(stmt_, i, *v);
    } else if (auto d = std::get_if<double>(&arg.value)) {
      sqlite3_bind_double(stmt_, i, *d);
    } else if (auto s = std::get_if<std::string>(&arg.value)) {
      sqlite3_bind_text64(stmt_, i, s->data(), s->size(), SQLITE_TRANSIENT, SQLITE_UTF8);
    } else if (auto b = std::get_if<Bytes>(&arg.value)) {
      if (b->empty()) {
        sqlite3_bind_zeroblob(stmt_, i, 0);
      } else {
        sqlite3_bind_blob64(stmt_, i, b->data(), b->size(), SQLITE_TRANSIENT);
      }
    } else {
      sqlite3_bind_null(stmt_, i);
    }
  }

  sqlite3* db_;
  sqlite3_stmt* stmt_ = nullptr;
};

// Column readers shared by the store's row readers.
namespace SqliteColumn {

inline std::string text(sqlite3_stmt* s, int i) {
  const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(s, i));
  const int n = sqlite3_column_bytes(s, i);
  return p ? std::string(p, static_cast<std::size_t>(n)) : std::string();
}

inline std::optional<std::string> optionalText(sqlite3_stmt* s, int i) {
  if (sqlite3_column_type(s, i) == SQLITE_NULL) return std::nullopt;
  return text(s, i);
}

inline std::optional<Bytes> optionalBlob(sqlite3_stmt* s, int i) {
  if (sqlite3_column_type(s, i) == SQLITE_NULL) return std::nullopt;
  const auto* p = static_cast<const std::uint8_t*>(sqlite3_column_blob(s, i));
  const int n = sqlite3_column_bytes(s, i);
  return p ? Bytes(p, p + n) : Bytes();
}

inline std::optional<double> optionalReal(sqlite3_stmt* s, int i) {
  if (sqlite3_column_type(s, i) == SQLITE_NULL) return std::nullopt;
  return sqlite3_column_double(s, i);
}

inline std::int64_t integer(sqlite3_stmt* s, int i) { return sqlite3_column_int64(s, i); }
inline bool flag(sqlite3_stmt* s, int i) { return sqlite3_column_int64(s, i) != 0; }

}  // namespace SqliteColumn

}  // namespace vd
