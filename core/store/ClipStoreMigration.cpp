#include <sqlite3.h>

#include <algorithm>
#include <limits>
#include <map>

#include "core/store/ClipRecency.h"
#include "core/store/ClipStore.h"
#include "core/store/SqliteStatement.h"

namespace vd {

namespace {

// 2: title and titlesrc. 3: the recency sequence keys the full-text index,
// which reads a search text put together from the row. 4: the text read by
// the index closes with U+FDD0; `fp` holds a digest of the fingerprint.
constexpr int kLayoutVersion = 4;

// What the index holds for a row: the clip's text followed by the rest of
// its search text, which is all `search` stores, unless the text is not part
// of the search text (a secret, an empty text, a text holding a NUL), when
// `search` holds the whole of it. ClipStore::storedSearch makes the same
// choice.
constexpr const char* kFullTextColumn =
    "fulltext TEXT GENERATED ALWAYS AS (CASE WHEN secret = 0 AND text <> '' AND "
    "instr(CAST(text AS BLOB), x'00') = 0 THEN text || CASE WHEN search = '' THEN '' ELSE "
    "char(10) || search END ELSE search END) VIRTUAL";
// Two characters no search text contains end what the index reads, so every
// character of the search text starts a trigram and a one- or two-character
// term can be looked up among the index's terms.
constexpr const char* kBodyColumn =
    "body TEXT GENERATED ALWAYS AS (fulltext || char(64976, 64976)) VIRTUAL";

constexpr const char* kDropIndex =
    "DROP TRIGGER IF EXISTS clips_ai; DROP TRIGGER IF EXISTS clips_ad; "
    "DROP TRIGGER IF EXISTS clips_au; DROP TABLE IF EXISTS clips_fts; "
    "DROP INDEX IF EXISTS clips_seq;";

// An earlier definition of the generated columns goes before they are made
// again (nothing stored goes with them).
constexpr const char* kGeneratedColumns[] = {"body", "fulltext"};

constexpr const char* kTriggers =
    "CREATE TRIGGER clips_ai AFTER INSERT ON clips BEGIN "
    "INSERT INTO clips_fts(rowid, body) VALUES (new.seq, new.body); END;"
    "CREATE TRIGGER clips_ad AFTER DELETE ON clips BEGIN "
    "INSERT INTO clips_fts(clips_fts, rowid, body) VALUES('delete', old.seq, old.body); END;"
    "CREATE TRIGGER clips_au AFTER UPDATE OF search, seq, text, secret ON clips BEGIN "
    "INSERT INTO clips_fts(clips_fts, rowid, body) VALUES('delete', old.seq, old.body); "
    "INSERT INTO clips_fts(rowid, body) VALUES (new.seq, new.body); END;";

std::string ftsTable(ClipStoreTokenizer tokenizer) {
  std::string sql =
      "CREATE VIRTUAL TABLE clips_fts USING fts5(body, content='clips', content_rowid='seq', ";
  sql += tokenizer == ClipStoreTokenizer::trigram
             ? "tokenize='trigram');"
             : "tokenize='unicode61 remove_diacritics 2', prefix='2 3');";
  return sql;
}

}  // namespace

std::string ClipStore::storedSearch(const ClipRecord& r) {
  if (r.secret || r.text.empty() || r.text.find('\0') != std::string::npos) return searchText(r);
  ClipRecord rest;
  rest.title = r.title;
  rest.ocr = r.ocr;
  rest.note = r.note;
  rest.tags = r.tags;
  rest.sourceName = r.sourceName;
  return searchText(rest);
}

void ClipStore::addColumn(const std::string& declaration) {
  // Only "it is there already" is expected; anything else (a locked or full
  // disk, a damaged file) stops the open before the version claims a layout
  // the file does not have.
  try {
    exec("ALTER TABLE clips ADD COLUMN " + declaration);
  } catch (const ClipStoreError& e) {
    if (!e.sentence().starts_with("duplicate column name")) throw;
  }
}

std::string ClipStore::textValue(const std::string& sql) {
  std::string out;
  run(sql, {}, [&](sqlite3_stmt* s) { out = SqliteColumn::text(s, 0); });
  return out;
}

void ClipStore::migrate() {
  // One transaction: an open that fails or a process that dies half way
  // leaves the file as it was, and the next open starts again.
  atomically([&] {
    addColumn("title TEXT NOT NULL DEFAULT ''");
    addColumn("titlesrc TEXT NOT NULL DEFAULT ''");
    const int version = std::stoi("0" + textValue("PRAGMA user_version"));
    if (!sequenceConsistent()) buildSequence();
    if (version < kLayoutVersion) digestFingerprints();
    exec("PRAGMA user_version = " + std::to_string(kLayoutVersion) + ";");
  });
  const auto fts = textValue("SELECT sql FROM sqlite_master WHERE name = 'clips_fts'");
  indexTokenizer_ = fts.find("unicode61") != std::string::npos ? Tokenizer::unicode61Prefix
                                                              : Tokenizer::trigram;
}

bool ClipStore::sequenceConsistent() {
  // An older build writing the file sets the version back and leaves rows
  // without a sequence; a file of any earlier layout lacks the columns.
  if (std::stoi("0" + textValue("PRAGMA user_version")) < kLayoutVersion) return false;
  const auto columns =
      textValue("SELECT group_concat(name, ',') FROM pragma_table_xinfo('clips')");
  for (const char* name : {",seq,", ",fulltext,", ",body,"}) {
    if (("," + columns + ",").find(name) == std::string::npos) return false;
  }
  if (textValue("SELECT sql FROM sqlite_master WHERE name = 'clips_fts'")
          .find("content_rowid='seq'") == std::string::npos) {
    return false;
  }
  if (textValue("SELECT count(*) FROM sqlite_master WHERE type = 'trigger' AND name IN "
                "('clips_ai', 'clips_ad', 'clips_au') AND sql LIKE '%.seq,%'") != "3") {
    return false;
  }
  if (textValue("SELECT count(*) FROM sqlite_master WHERE name = 'clips_seq'") != "1") return false;
  return textValue("SELECT EXISTS (SELECT 1 FROM clips WHERE seq IS NULL)") == "0";
}

void ClipStore::digestFingerprints() {
  // Equality is all the fingerprint serves, so a fixed-size digest of it
  // does; only texts are turned, so this is safe to run again.
  if (textValue("SELECT EXISTS (SELECT 1 FROM clips WHERE typeof(fp) = 'text')") != "1") return;
  exec("DROP INDEX IF EXISTS clips_fp;");
  SqliteStatement update(db_, "UPDATE clips SET fp = ? WHERE id = ?");
  run("SELECT id, fp FROM clips WHERE typeof(fp) = 'text'", {}, [&](sqlite3_stmt* s) {
    update.bind({Arg::blob(fingerprintDigest(SqliteColumn::text(s, 1))),
                 Arg::integer(SqliteColumn::integer(s, 0))});
    update.run();
  });
  exec("CREATE INDEX clips_fp ON clips(fp);");
}

std::int64_t ClipStore::buildSequence(std::optional<Reservation> reserve) {
  // The index keeps the tokenizer it was made with; a new one takes this
  // open's.
  const auto old = textValue("SELECT sql FROM sqlite_master WHERE name = 'clips_fts'");
  const Tokenizer tokenizer = old.empty()                                  ? tokenizer_
                              : old.find("unicode61") != std::string::npos ? Tokenizer::unicode61Prefix
                                                                           : Tokenizer::trigram;
  exec(kDropIndex);
  const auto columns =
      "," + textValue("SELECT group_concat(name, ',') FROM pragma_table_xinfo('clips')") + ",";
  for (const char* name : kGeneratedColumns) {
    if (columns.find("," + std::string(name) + ",") != std::string::npos) {
      exec(std::string("ALTER TABLE clips DROP COLUMN ") + name);
    }
  }
  addColumn("seq INTEGER");
  addColumn(kFullTextColumn);
  addColumn(kBodyColumn);

  // Clips in date order take their second, or the next free sequence after
  // the one before; a second that needed more than its own leaves as much
  // room again after it, so a crowded second rarely asks for this twice.
  std::int64_t previous = std::numeric_limits<std::int64_t>::min() / 2;
  std::int64_t second = -1, inSecond = 0;
  const auto take = [&](Date created) {
    const auto s = ClipRecency::secondOf(created);
    if (s != second) {
      if (inSecond > 1) previous += inSecond;
      second = s;
      inSecond = 0;
    }
    ++inSecond;
    previous = std::max(previous + 1, s);
    return previous;
  };
  std::int64_t reserved = 0;
  bool placed = !reserve;

  // Each row's search text is rebuilt in the stored form from the row, as
  // the writers rebuild it.
  std::map<std::int64_t, std::vector<std::string>> tags;
  run("SELECT clip, tag FROM tags ORDER BY clip, tag", {},
      [&](sqlite3_stmt* s) { tags[SqliteColumn::integer(s, 0)].push_back(SqliteColumn::text(s, 1)); });
  SqliteStatement update(db_, "UPDATE clips SET seq = ?, search = ? WHERE id = ?");
  run("SELECT id, created, secret, text, title, ocr, note, appname FROM clips WHERE id <> ? "
      "ORDER BY created, id",
      {Arg::integer(reserve ? reserve->moving : 0)}, [&](sqlite3_stmt* s) {
        ClipRecord r;
        r.id = SqliteColumn::integer(s, 0);
        r.created = sqlite3_column_double(s, 1);
        r.secret = SqliteColumn::flag(s, 2);
        r.text = SqliteColumn::text(s, 3);
        r.title = SqliteColumn::text(s, 4);
        r.ocr = SqliteColumn::text(s, 5);
        r.note = SqliteColumn::text(s, 6);
        r.sourceName = SqliteColumn::optionalText(s, 7);
        if (auto it = tags.find(r.id); it != tags.end()) r.tags = it->second;
        if (!placed && r.created > reserve->created) {
          reserved = take(reserve->created);
          placed = true;
        }
        update.bind({Arg::integer(take(r.created)), Arg::text(storedSearch(r)), Arg::integer(r.id)});
        update.run();
      });
  if (!placed) reserved = take(reserve->created);
  if (reserve && reserve->moving) {
    run("UPDATE clips SET seq = ? WHERE id = ?",
        {Arg::integer(reserved), Arg::integer(reserve->moving)});
  }
  exec("CREATE UNIQUE INDEX clips_seq ON clips(seq);");
  exec(ftsTable(tokenizer));
  exec("INSERT INTO clips_fts(clips_fts) VALUES('rebuild');");
  exec(kTriggers);
  vocabularyReady_ = false;
  return reserved;
}

}  // namespace vd
