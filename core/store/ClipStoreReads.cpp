#include <algorithm>
#include <cmath>
#include <filesystem>
#include <unordered_map>

#include "core/store/ClipStore.h"
#include "core/store/SqliteStatement.h"
#include "core/text/UnicodeText.h"

namespace vd {

namespace {

constexpr const char* kSelectClips =
    "SELECT c.id, c.kind, c.created, c.app, c.appname, c.text, c.thumb, c.blob, c.pinned, "
    "c.secret, c.expires, c.original, c.note, c.ocr, c.meta, c.title, c.titlesrc FROM clips c ";

// Up to this many rows each clip's tags are looked up; a longer list (the
// whole history) takes them from one pass over the tags table.
constexpr std::size_t kTagLookupsMax = 256;

// How many full-text matches a search still sorts by itself before it walks
// the clips newest first instead. The walk passes about limit x clips /
// matches rows, the sort costs a lookup per match; both cost the same near
// sqrt(10 x clips) matches (measured: 1,000 at 100,000 clips), never fewer
// than this.
constexpr std::int64_t kIndexDrivenMin = 1000;

ClipRecord readRecord(sqlite3_stmt* s) {
  using namespace SqliteColumn;
  ClipRecord r;
  r.id = integer(s, 0);
  r.kind = clipKindFromRaw(integer(s, 1)).value_or(ClipKind::text);
  r.created = sqlite3_column_double(s, 2);
  r.sourceApp = optionalText(s, 3);
  r.sourceName = optionalText(s, 4);
  r.text = text(s, 5);
  r.thumbnail = optionalBlob(s, 6);
  r.blobHash = optionalText(s, 7);
  r.pinned = flag(s, 8);
  r.secret = flag(s, 9);
  r.expires = optionalReal(s, 10);
  r.original = optionalText(s, 11);
  r.note = text(s, 12);
  r.ocr = text(s, 13);
  r.meta = text(s, 14);
  r.title = text(s, 15);
  r.titleSource = text(s, 16);
  return r;
}

bool isWhite(char32_t cp) { return UnicodeText::isWhiteOrLineBreak(cp); }

// Trimming walks characters and needs valid UTF-8; text that is not is
// trimmed of ASCII white space only and searched by pattern.
std::string_view trimQuery(std::string_view query) {
  if (UnicodeText::isValidUtf8(query)) return UnicodeText::trim(query, isWhite);
  const auto ascii = [](char c) { return c == ' ' || (c >= '\t' && c <= '\r'); };
  while (!query.empty() && ascii(query.front())) query.remove_prefix(1);
  while (!query.empty() && ascii(query.back())) query.remove_suffix(1);
  return query;
}

std::string quoted(std::string_view term) {
  std::string out = "\"";
  for (char c : term) {
    if (c == '"') out += '"';
    out += c;
  }
  out += '"';
  return out;
}

std::string likePattern(std::string_view query) {
  std::string out = "%";
  for (char c : query) {
    // The pattern matcher stops at a NUL; let it stand for any run instead.
    if (c == '\0') {
      out += '%';
      continue;
    }
    if (c == '\\' || c == '%' || c == '_') out += '\\';
    out += c;
  }
  out += '%';
  return out;
}

std::string joined(const std::vector<std::string>& parts, std::string_view separator) {
  std::string out;
  for (std::size_t i = 0; i < parts.size(); ++i) {
    if (i) out += separator;
    out += parts[i];
  }
  return out;
}

}  // namespace

std::string ClipStore::searchText(const ClipRecord& r) {
  std::vector<std::string> parts;
  const auto part = [&](const std::string& s) {
    if (!s.empty()) parts.push_back(s);
  };
  part(r.secret ? std::string() : r.text);
  part(r.secret ? std::string() : r.title);
  part(r.ocr);
  part(r.note);
  std::string tags;
  for (const auto& tag : r.tags) {
    if (!tags.empty()) tags += ' ';
    tags += '#';
    tags += tag;
  }
  part(tags);
  part(r.sourceName.value_or(std::string()));
  std::string out = joined(parts, "\n");
  // The tokenizers and the pattern matcher stop at a NUL; a blank in its
  // place keeps whatever follows it searchable.
  std::replace(out.begin(), out.end(), '\0', ' ');
  return out;
}

std::optional<std::string> ClipStore::ftsExpression(std::string_view query) const {
  if (!UnicodeText::isValidUtf8(query)) return std::nullopt;
  std::vector<std::string_view> terms;
  std::size_t start = 0;
  for (std::size_t pos = 0; pos < query.size();) {
    const std::size_t at = pos;
    const char32_t cp = UnicodeText::decode(query, pos);
    // The index's expression parser stops at a NUL, so it separates terms.
    if (isWhite(cp) || cp == 0) {
      if (at > start) terms.push_back(query.substr(start, at - start));
      start = pos;
    }
  }
  if (query.size() > start) terms.push_back(query.substr(start));
  if (terms.empty()) return std::nullopt;

  std::vector<std::string> parts;
  for (auto term : terms) {
    if (tokenizer_ == Tokenizer::unicode61Prefix) {
      parts.push_back(quoted(term) + "*");
    } else {
      // The trigram index cannot look up fewer than three characters.
      if (UnicodeText::characterCount(term) < 3) return std::nullopt;
      parts.push_back(quoted(term));
    }
  }
  return joined(parts, " ");
}

std::vector<ClipRecord> ClipStore::search(std::string_view query, const ClipFilter& filter,
                                          int limit) {
  const std::string_view trimmed = trimQuery(query);
  bool walkNewest = false, sortIdsFirst = false;
  std::vector<std::string> conditions;
  std::vector<Arg> args;
  if (!filter.kinds.empty()) {
    std::vector<std::string> numbers;
    for (ClipKind k : filter.kinds) numbers.push_back(std::to_string(rawValue(k)));
    conditions.push_back("c.kind IN (" + joined(numbers, ",") + ")");
  }
  if (filter.app) {
    conditions.push_back("c.app = ?");
    args.push_back(Arg::text(*filter.app));
  }
  if (filter.pinnedOnly) conditions.push_back("c.pinned = 1");
  if (filter.boardID) {
    conditions.push_back("c.id IN (SELECT clip FROM board_clips WHERE board = ?)");
    args.push_back(Arg::integer(*filter.boardID));
  }
  if (filter.tag) {
    conditions.push_back("c.id IN (SELECT clip FROM tags WHERE tag = ?)");
    args.push_back(Arg::text(*filter.tag));
  }
  if (!trimmed.empty()) {
    if (auto expression = ftsExpression(trimmed)) {
      // Left to itself the planner reads every matching row in full and
      // sorts them all: thousands of rows for a list of 200. A bounded probe
      // of the index picks one of two plans that select the same rows:
      // a term with many matches walks the clips newest first (the unary
      // plus keeps the id lookup from driving the plan) and stops at the
      // limit; one with fewer matches sorts just their ids and dates and
      // reads only the rows that make the list.
      std::int64_t newest = 0;
      run("SELECT MAX(id) FROM clips", {},
          [&](sqlite3_stmt* s) { newest = SqliteColumn::integer(s, 0); });
      const auto few = std::max<std::int64_t>(
          kIndexDrivenMin, static_cast<std::int64_t>(std::sqrt(10.0 * double(newest))));
      std::int64_t matches = 0;
      run("SELECT rowid FROM clips_fts WHERE clips_fts MATCH ? LIMIT " + std::to_string(few + 1),
          {Arg::text(*expression)}, [&](sqlite3_stmt*) { ++matches; });
      walkNewest = matches > few;
      sortIdsFirst = !walkNewest;
      conditions.push_back(std::string(walkNewest ? "+" : "") +
                           "c.id IN (SELECT rowid FROM clips_fts WHERE clips_fts MATCH ?)");
      args.push_back(Arg::text(std::move(*expression)));
    } else {
      conditions.push_back("c.search LIKE ? ESCAPE '\\'");
      args.push_back(Arg::text(likePattern(trimmed)));
    }
  }
  std::string clause;
  if (!conditions.empty()) clause = "WHERE " + joined(conditions, " AND ");
  clause += " ORDER BY c.created DESC, c.id DESC";
  if (sortIdsFirst) {
    clause = "WHERE c.id IN (SELECT c.id FROM clips c " + clause + " LIMIT " +
             std::to_string(limit) + ") ORDER BY c.created DESC, c.id DESC";
  }
  return readRows(clause, args, limit);
}

std::optional<ClipRecord> ClipStore::clip(std::int64_t id) {
  auto rows = readRows("WHERE c.id = ?", {Arg::integer(id)}, 1);
  if (rows.empty()) return std::nullopt;
  return std::move(rows.front());
}

std::vector<ClipRecord> ClipStore::allClips() {
  return readRows("ORDER BY c.created DESC, c.id DESC", {}, -1);
}

std::vector<std::string> ClipStore::blobReferences() {
  // Throws: a sweep that took a failed read for "no references" would
  // delete every blob file.
  std::vector<std::string> refs;
  run("SELECT DISTINCT blob FROM clips WHERE blob IS NOT NULL", {},
      [&](sqlite3_stmt* s) { refs.push_back(SqliteColumn::text(s, 0)); });
  return refs;
}

std::vector<ClipRecord> ClipStore::readRows(const std::string& clause,
                                            const std::vector<Arg>& args, std::int64_t limit) {
  std::vector<ClipRecord> records;
  const std::string sql = kSelectClips + clause + " LIMIT " + std::to_string(limit);
  if (limit >= 0 && static_cast<std::size_t>(limit) <= kTagLookupsMax) {
    // Each clip's tags are read while the row statement is still running,
    // so the whole list comes from one read transaction instead of one per
    // clip, each with its own round of file locks.
    SqliteStatement tags(db_, "SELECT tag FROM tags WHERE clip = ? ORDER BY tag");
    run(sql, args, [&](sqlite3_stmt* s) {
      ClipRecord& r = records.emplace_back(readRecord(s));
      tags.bind({Arg::integer(r.id)});
      tags.run([&](sqlite3_stmt* t) { r.tags.push_back(SqliteColumn::text(t, 0)); });
    });
    return records;
  }
  run(sql, args, [&](sqlite3_stmt* s) { records.push_back(readRecord(s)); });
  readTags(records);
  return records;
}

void ClipStore::readTags(std::vector<ClipRecord>& records) {
  if (records.empty()) return;
  std::unordered_map<std::int64_t, ClipRecord*> byId;
  byId.reserve(records.size());
  for (auto& r : records) byId.emplace(r.id, &r);
  run("SELECT clip, tag FROM tags ORDER BY clip, tag", {}, [&](sqlite3_stmt* s) {
    auto it = byId.find(SqliteColumn::integer(s, 0));
    if (it != byId.end()) it->second->tags.push_back(SqliteColumn::text(s, 1));
  });
}

std::int64_t ClipStore::count() {
  std::int64_t n = 0;
  runQuietly("SELECT COUNT(*) FROM clips", {},
             [&](sqlite3_stmt* s) { n = SqliteColumn::integer(s, 0); });
  return n;
}

std::vector<std::string> ClipStore::allTags() {
  std::vector<std::string> tags;
  runQuietly("SELECT tag, COUNT(*) n FROM tags GROUP BY tag ORDER BY n DESC, tag", {},
             [&](sqlite3_stmt* s) {
               if (auto tag = SqliteColumn::optionalText(s, 0)) tags.push_back(std::move(*tag));
             });
  return tags;
}

std::vector<ClipStore::App> ClipStore::apps() {
  std::vector<App> apps;
  runQuietly(
      "SELECT app, MAX(appname), COUNT(*) n FROM clips WHERE app IS NOT NULL GROUP BY app "
      "ORDER BY n DESC",
      {}, [&](sqlite3_stmt* s) {
        App app;
        app.bundle = SqliteColumn::text(s, 0);
        app.name = SqliteColumn::optionalText(s, 1).value_or(app.bundle);
        app.count = SqliteColumn::integer(s, 2);
        apps.push_back(std::move(app));
      });
  return apps;
}

std::vector<ClipStore::KindSize> ClipStore::sizesByKind() {
  std::vector<KindSize> sizes;
  runQuietly("SELECT kind, COUNT(*), SUM(size) FROM clips GROUP BY kind", {},
             [&](sqlite3_stmt* s) {
               sizes.push_back({clipKindFromRaw(SqliteColumn::integer(s, 0)).value_or(ClipKind::text),
                                SqliteColumn::integer(s, 1), SqliteColumn::integer(s, 2)});
             });
  return sizes;
}

std::int64_t ClipStore::fileSize(const std::string& path) {
  std::error_code error;
  const auto size = std::filesystem::file_size(path, error);
  return error ? 0 : static_cast<std::int64_t>(size);
}

}  // namespace vd
