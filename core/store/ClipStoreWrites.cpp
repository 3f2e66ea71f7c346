#include <sqlite3.h>

#include <algorithm>
#include <limits>

#include "core/crypto/Hashing.h"
#include "core/store/ClipRecency.h"
#include "core/store/ClipStore.h"
#include "core/store/SqliteStatement.h"

namespace vd {

namespace {

ClipStoreArg optionalText(const std::optional<std::string>& s) {
  return s ? ClipStoreArg::text(*s) : ClipStoreArg::null();
}

ClipStoreArg optionalReal(const std::optional<double>& d) {
  return d ? ClipStoreArg::real(*d) : ClipStoreArg::null();
}

ClipStoreArg flag(bool b) { return ClipStoreArg::integer(b ? 1 : 0); }

}  // namespace

std::int64_t ClipStore::insert(const ClipRecord& record, bool dedupe) {
  // The row, its tags and its search text commit together or not at all.
  std::int64_t id = 0;
  atomically([&] { id = insertNow(record, dedupe); });
  return id;
}

std::int64_t ClipStore::insertNow(const ClipRecord& record, bool dedupe) {
  const std::string fp = record.fingerprint();
  const Bytes digest = fingerprintDigest(fp);
  if (dedupe && !record.secret) {
    // The digest finds the clip; its own fields confirm it (the text or
    // the blob reference makes the fingerprint, whichever form it took).
    std::optional<std::int64_t> found;
    run("SELECT id, kind, text, blob FROM clips WHERE fp = ? AND secret = 0 ORDER BY id DESC",
        {Arg::blob(digest)}, [&](sqlite3_stmt* s) {
          if (found) return;
          const auto blob = SqliteColumn::optionalText(s, 3);
          const std::string asText =
              "t:" + std::to_string(SqliteColumn::integer(s, 1)) + ":" + SqliteColumn::text(s, 2);
          if (fp == asText || (blob && fp == "b:" + *blob)) found = SqliteColumn::integer(s, 0);
        });
    if (found) {
      // The new date takes a new sequence, which moves the clip's index
      // entry (one delete and one insert) to where the date puts it.
      run("UPDATE clips SET created = ?, seq = ?, app = COALESCE(?, app), "
          "appname = COALESCE(?, appname) WHERE id = ?",
          {Arg::real(record.created), Arg::integer(nextSequence(record.created, *found)),
           optionalText(record.sourceApp), optionalText(record.sourceName),
           Arg::integer(*found)});
      return *found;
    }
  }

  // A new row starts without a title, so its search text must not hold one
  // either; its tags go in as a set, in the order a later rebuild reads them.
  ClipRecord indexed = record;
  indexed.title.clear();
  indexed.titleSource.clear();
  const std::set<std::string> tags(record.tags.begin(), record.tags.end());
  indexed.tags.assign(tags.begin(), tags.end());

  const auto thumbBytes = record.thumbnail ? record.thumbnail->size() : 0;
  run("INSERT INTO clips(kind, created, app, appname, text, thumb, blob, size, pinned, secret, "
      "expires, original, note, ocr, meta, fp, search, seq) "
      "VALUES(?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)",
      {Arg::integer(rawValue(record.kind)), Arg::real(record.created),
       optionalText(record.sourceApp), optionalText(record.sourceName), Arg::text(record.text),
       record.thumbnail ? Arg::blob(*record.thumbnail) : Arg::null(),
       optionalText(record.blobHash),
       Arg::integer(static_cast<std::int64_t>(record.text.size() + thumbBytes)),
       flag(record.pinned), flag(record.secret), optionalReal(record.expires),
       optionalText(record.original), Arg::text(record.note), Arg::text(record.ocr),
       Arg::text(record.meta), Arg::blob(digest), Arg::text(storedSearch(indexed)),
       Arg::integer(nextSequence(record.created, 0))});
  const std::int64_t id = sqlite3_last_insert_rowid(db_);

  if (!record.tags.empty()) {
    SqliteStatement stmt(db_, "INSERT OR IGNORE INTO tags(clip, tag) VALUES(?,?)");
    for (const auto& tag : record.tags) {
      stmt.bind({Arg::integer(id), Arg::text(tag)});
      stmt.run();
    }
  }
  return id;
}

Bytes ClipStore::fingerprintDigest(std::string_view fingerprint) {
  Bytes digest = Hashing::sha256(fingerprint);
  digest.resize(16);
  return digest;
}

void ClipStore::deleteClip(std::int64_t id) {
  run("DELETE FROM clips WHERE id = ?", {Arg::integer(id)});
}

void ClipStore::deleteAll(bool keepPinned) {
  run(keepPinned ? "DELETE FROM clips WHERE pinned = 0" : "DELETE FROM clips", {});
}

void ClipStore::clearHistory() {
  run("DELETE FROM clips WHERE pinned = 0 AND id NOT IN (SELECT clip FROM board_clips)", {});
}

void ClipStore::keep(std::int64_t id) {
  run("UPDATE clips SET expires = NULL WHERE id = ?", {Arg::integer(id)});
}

void ClipStore::deleteOlderThan(Date date, const std::optional<std::set<ClipKind>>& kinds) {
  std::string sql =
      "DELETE FROM clips WHERE created < ? AND pinned = 0 AND id NOT IN (SELECT clip FROM "
      "board_clips)";
  if (kinds) {
    // Numbers from the enumeration only; an empty set matches nothing.
    sql += " AND kind IN (";
    bool first = true;
    for (ClipKind k : *kinds) {
      if (!first) sql += ',';
      first = false;
      sql += std::to_string(rawValue(k));
    }
    sql += ')';
  }
  run(sql, {Arg::real(date)});
}

std::vector<std::string> ClipStore::purgeExpired(Date now) {
  std::vector<std::string> refs;
  run("SELECT blob FROM clips WHERE expires IS NOT NULL AND expires < ? AND blob IS NOT NULL",
      {Arg::real(now)}, [&](sqlite3_stmt* s) { refs.push_back(SqliteColumn::text(s, 0)); });
  run("DELETE FROM clips WHERE expires IS NOT NULL AND expires < ?", {Arg::real(now)});
  return refs;
}

void ClipStore::setPinned(std::int64_t id, bool pinned) {
  run("UPDATE clips SET pinned = ? WHERE id = ?", {flag(pinned), Arg::integer(id)});
}

bool ClipStore::setTitle(std::int64_t id, const std::string& title, const std::string& source) {
  bool found = false;
  std::string stored;
  bool secret = false;
  run("SELECT titlesrc, secret FROM clips WHERE id = ?", {Arg::integer(id)},
      [&](sqlite3_stmt* s) {
        found = true;
        stored = SqliteColumn::text(s, 0);
        secret = SqliteColumn::flag(s, 1);
      });
  // No row: nothing was written, so say so.
  if (!found || secret) return false;
  if (stored == "user" && source != "user") return false;
  run("UPDATE clips SET title = ?, titlesrc = ? WHERE id = ?",
      {Arg::text(title), Arg::text(source), Arg::integer(id)});
  rebuildSearch(id);
  return true;
}

void ClipStore::setText(std::int64_t id, const std::string& text) {
  // `search` holds the rest of the search text beside the clip's own text,
  // so the two change together.
  atomically([&] {
    std::optional<std::int64_t> kind;
    run("SELECT kind FROM clips WHERE id = ?", {Arg::integer(id)},
        [&](sqlite3_stmt* s) { kind = SqliteColumn::integer(s, 0); });
    if (!kind) return;
    // The fingerprint takes the text form, also for a clip with a blob.
    run("UPDATE clips SET text = ?, size = ?, fp = ? WHERE id = ?",
        {Arg::text(text), Arg::integer(static_cast<std::int64_t>(text.size())),
         Arg::blob(fingerprintDigest("t:" + std::to_string(*kind) + ":" + text)),
         Arg::integer(id)});
    rebuildSearch(id);
  });
}

void ClipStore::setNote(std::int64_t id, const std::string& note) {
  run("UPDATE clips SET note = ? WHERE id = ?", {Arg::text(note), Arg::integer(id)});
  rebuildSearch(id);
}

void ClipStore::setOCR(std::int64_t id, const std::string& ocr) {
  run("UPDATE clips SET ocr = ? WHERE id = ?", {Arg::text(ocr), Arg::integer(id)});
  rebuildSearch(id);
}

void ClipStore::addTag(std::int64_t id, const std::string& tag) {
  run("INSERT OR IGNORE INTO tags(clip, tag) VALUES(?,?)", {Arg::integer(id), Arg::text(tag)});
  rebuildSearch(id);
}

void ClipStore::removeTag(std::int64_t id, const std::string& tag) {
  run("DELETE FROM tags WHERE clip = ? AND tag = ?", {Arg::integer(id), Arg::text(tag)});
  rebuildSearch(id);
}

void ClipStore::rebuildSearch(std::int64_t id) {
  const auto record = clip(id);
  if (!record) return;
  run("UPDATE clips SET search = ? WHERE id = ?",
      {Arg::text(storedSearch(*record)), Arg::integer(id)});
}

namespace {

// The dates of one second, as a condition on `created` and its arguments.
std::pair<std::string, std::vector<ClipStoreArg>> datesOf(std::int64_t second) {
  if (second >= ClipRecency::lastSecond) {
    return {"created >= ?", {ClipStoreArg::real(ClipRecency::startOf(second))}};
  }
  return {"created >= ? AND created < ?",
          {ClipStoreArg::real(ClipRecency::startOf(second)),
           ClipStoreArg::real(ClipRecency::startOf(second + 1))}};
}

}  // namespace

std::int64_t ClipStore::nextSequence(Date created, std::int64_t moving) {
  const std::int64_t second = ClipRecency::secondOf(created);
  const auto value = [&](const std::string& sql, std::vector<Arg> args) {
    std::optional<double> out;
    args.push_back(Arg::integer(moving));
    run(sql + " AND id <> ?", args, [&](sqlite3_stmt* s) {
      if (sqlite3_column_type(s, 0) != SQLITE_NULL) out = sqlite3_column_double(s, 0);
    });
    return out;
  };
  const auto sequence = [&](const char* aggregate, std::int64_t of) -> std::optional<std::int64_t> {
    auto [dates, args] = datesOf(of);
    std::optional<std::int64_t> out;
    args.push_back(Arg::integer(moving));
    run(std::string("SELECT ") + aggregate + "(seq) FROM clips WHERE " + dates + " AND id <> ?",
        args, [&](sqlite3_stmt* s) {
          if (sqlite3_column_type(s, 0) != SQLITE_NULL) out = SqliteColumn::integer(s, 0);
        });
    return out;
  };
  // The clip goes above every clip of an earlier second and below every
  // clip of a later one; the nearest such seconds bound it.
  std::int64_t lowest = std::numeric_limits<std::int64_t>::min() + 1;
  std::int64_t highest = std::numeric_limits<std::int64_t>::max() - 1;
  if (second > 0) {
    if (auto before = value("SELECT MAX(created) FROM clips WHERE created < ?",
                            {Arg::real(ClipRecency::startOf(second))})) {
      if (auto seq = sequence("MAX", ClipRecency::secondOf(*before))) lowest = *seq + 1;
    }
  }
  if (second < ClipRecency::lastSecond) {
    if (auto after = value("SELECT MIN(created) FROM clips WHERE created >= ?",
                           {Arg::real(ClipRecency::startOf(second + 1))})) {
      if (auto seq = sequence("MIN", ClipRecency::secondOf(*after))) highest = *seq - 1;
    }
  }
  const auto low = sequence("MIN", second), high = sequence("MAX", second);
  if (!high) {
    if (lowest <= highest) return std::clamp(second, lowest, highest);
  } else if (*high < highest) {
    return *high + 1;
  } else if (*low > lowest) {
    return *low - 1;
  } else {
    std::optional<std::int64_t> gap;
    run("SELECT a.seq + 1 FROM clips a WHERE a.seq >= ? AND a.seq < ? AND NOT EXISTS "
        "(SELECT 1 FROM clips b WHERE b.seq = a.seq + 1) LIMIT 1",
        {Arg::integer(*low), Arg::integer(*high)},
        [&](sqlite3_stmt* s) { gap = SqliteColumn::integer(s, 0); });
    if (gap) return *gap;
  }
  // A crowded stretch of seconds: deal the sequences out again, with room.
  return buildSequence(Reservation{created, moving});
}

}  // namespace vd
