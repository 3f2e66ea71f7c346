#include <algorithm>

#include "core/store/ClipStore.h"
#include "core/store/SqliteStatement.h"

namespace vd {

std::vector<Board> ClipStore::boards() {
  std::vector<Board> boards;
  runQuietly(
      "SELECT b.id, b.name, (SELECT COUNT(*) FROM board_clips WHERE board = b.id) FROM boards b "
      "ORDER BY b.name",
      {}, [&](sqlite3_stmt* s) {
        boards.push_back({SqliteColumn::integer(s, 0), SqliteColumn::text(s, 1),
                          static_cast<int>(SqliteColumn::integer(s, 2))});
      });
  return boards;
}

std::int64_t ClipStore::createBoard(const std::string& name) {
  run("INSERT OR IGNORE INTO boards(name) VALUES(?)", {Arg::text(name)});
  std::int64_t id = 0;
  run("SELECT id FROM boards WHERE name = ?", {Arg::text(name)},
      [&](sqlite3_stmt* s) { id = SqliteColumn::integer(s, 0); });
  return id;
}

void ClipStore::renameBoard(std::int64_t board, const std::string& name) {
  run("UPDATE boards SET name = ? WHERE id = ?", {Arg::text(name), Arg::integer(board)});
}

void ClipStore::deleteBoard(std::int64_t board) {
  run("DELETE FROM boards WHERE id = ?", {Arg::integer(board)});
}

void ClipStore::add(std::int64_t clip, std::int64_t board) {
  run("INSERT OR IGNORE INTO board_clips(board, clip) VALUES(?,?)",
      {Arg::integer(board), Arg::integer(clip)});
}

void ClipStore::remove(std::int64_t clip, std::int64_t board) {
  run("DELETE FROM board_clips WHERE board = ? AND clip = ?",
      {Arg::integer(board), Arg::integer(clip)});
}

std::vector<std::int64_t> ClipStore::boardIDs(std::int64_t clip) {
  std::vector<std::int64_t> ids;
  runQuietly("SELECT board FROM board_clips WHERE clip = ?", {Arg::integer(clip)},
             [&](sqlite3_stmt* s) { ids.push_back(SqliteColumn::integer(s, 0)); });
  return ids;
}

std::vector<ClipRecord> ClipStore::queue() {
  try {
    return readRows("JOIN queue q ON q.clip = c.id ORDER BY q.pos", {}, queueReadLimit);
  } catch (const ClipStoreError&) {
    return {};
  }
}

void ClipStore::enqueue(std::int64_t clip) {
  run("INSERT INTO queue(clip) VALUES(?)", {Arg::integer(clip)});
}

void ClipStore::dequeue(std::int64_t clip) {
  run("DELETE FROM queue WHERE clip = ?", {Arg::integer(clip)});
}

std::optional<ClipRecord> ClipStore::queueAt(std::int64_t position) {
  if (position < 0) return std::nullopt;
  auto rows = readRows(
      "JOIN queue q ON q.clip = c.id WHERE q.pos = (SELECT pos FROM queue ORDER BY pos LIMIT 1 OFFSET ?)",
      {Arg::integer(position)}, 1);
  if (rows.empty()) return std::nullopt;
  return std::move(rows.front());
}

bool ClipStore::dequeueAt(std::int64_t position, std::int64_t clip) {
  if (position < 0) return false;
  run("DELETE FROM queue WHERE pos = (SELECT pos FROM queue ORDER BY pos LIMIT 1 OFFSET ?) AND clip = ?",
      {Arg::integer(position), Arg::integer(clip)});
  return sqlite3_changes(db_) > 0;
}

void ClipStore::clearQueue() { run("DELETE FROM queue", {}); }

std::int64_t ClipStore::queueCount() {
  std::int64_t n = 0;
  runQuietly("SELECT COUNT(*) FROM queue", {},
             [&](sqlite3_stmt* s) { n = SqliteColumn::integer(s, 0); });
  return n;
}

void ClipStore::moveInQueue(std::int64_t clip, std::int64_t to) {
  // The rewrite works on every entry, not only the ones the queue list
  // shows, and reads them inside its transaction, so nothing is dropped.
  exec("BEGIN");
  try {
    std::vector<std::int64_t> ids;
    run("SELECT clip FROM queue ORDER BY pos", {},
        [&](sqlite3_stmt* s) { ids.push_back(SqliteColumn::integer(s, 0)); });
    const auto it = std::find(ids.begin(), ids.end(), clip);
    if (it == ids.end()) {
      exec("ROLLBACK");
      return;
    }
    ids.erase(it);
    const auto at = std::clamp<std::int64_t>(to, 0, static_cast<std::int64_t>(ids.size()));
    ids.insert(ids.begin() + at, clip);

    run("DELETE FROM queue", {});
    SqliteStatement stmt(db_, "INSERT INTO queue(clip) VALUES(?)");
    for (auto id : ids) {
      stmt.bind({Arg::integer(id)});
      stmt.run();
    }
    exec("COMMIT");
  } catch (...) {
    try {
      exec("ROLLBACK");
    } catch (const ClipStoreError&) {
    }
    throw;
  }
}

std::vector<Snippet> ClipStore::snippets() {
  std::vector<Snippet> snippets;
  runQuietly("SELECT id, trigger, title, body FROM snippets ORDER BY title COLLATE NOCASE", {},
             [&](sqlite3_stmt* s) {
               snippets.push_back({SqliteColumn::integer(s, 0), SqliteColumn::text(s, 1),
                                   SqliteColumn::text(s, 2), SqliteColumn::text(s, 3)});
             });
  return snippets;
}

std::int64_t ClipStore::save(const Snippet& snippet) {
  try {
    if (snippet.id != 0) {
      run("UPDATE snippets SET trigger = ?, title = ?, body = ? WHERE id = ?",
          {Arg::text(snippet.trigger), Arg::text(snippet.title), Arg::text(snippet.body),
           Arg::integer(snippet.id)});
      return snippet.id;
    }
    run("INSERT INTO snippets(trigger, title, body) VALUES(?,?,?)",
        {Arg::text(snippet.trigger), Arg::text(snippet.title), Arg::text(snippet.body)});
  } catch (const ClipStoreError& e) {
    // Only the trigger's own constraint is the user's to mend; a full disk
    // or a locked database must not read as a duplicate.
    if (sqlite3_extended_errcode(db_) == SQLITE_CONSTRAINT_UNIQUE &&
        e.sentence().find("snippets.trigger") != std::string::npos)
      throw ClipStoreError::triggerTaken();
    throw;
  }
  return sqlite3_last_insert_rowid(db_);
}

void ClipStore::deleteSnippet(std::int64_t id) {
  run("DELETE FROM snippets WHERE id = ?", {Arg::integer(id)});
}

}  // namespace vd
