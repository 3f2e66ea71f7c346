// Cost of the encrypted database against plain SQLite: 100,000 clip-like
// inserts (one commit each, as the store does) and trigram searches over
// them, on the same schema and settings. The last line prints the
// encrypted/plain ratios.

#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <stdlib.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "core/store/CipherVfs.h"
#include "core/store/cipher/PageCodec.h"

namespace {

namespace fs = std::filesystem;

constexpr int kRows = 100000;
const char* kKey = "PRAGMA key = \"x'8f1e2d3c4b5a69788796a5b4c3d2e1f00f1e2d3c4b5a69788796a5b4c3d2e1f0'\";";
const char* kSettings =
    "PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL; PRAGMA temp_store=MEMORY; "
    "PRAGMA foreign_keys=ON;";
const char* kSchema =
    "CREATE TABLE IF NOT EXISTS clips(id INTEGER PRIMARY KEY AUTOINCREMENT, kind INTEGER NOT NULL,"
    " created REAL NOT NULL, app TEXT, text TEXT NOT NULL, size INTEGER NOT NULL DEFAULT 0,"
    " pinned INTEGER NOT NULL DEFAULT 0, fp TEXT NOT NULL DEFAULT '', search TEXT NOT NULL DEFAULT '');"
    "CREATE INDEX IF NOT EXISTS clips_created ON clips(created);"
    "CREATE INDEX IF NOT EXISTS clips_fp ON clips(fp);"
    "CREATE VIRTUAL TABLE IF NOT EXISTS clips_fts USING fts5(search, content='clips',"
    " content_rowid='id', tokenize='trigram');"
    "CREATE TRIGGER IF NOT EXISTS clips_ai AFTER INSERT ON clips BEGIN"
    " INSERT INTO clips_fts(rowid, search) VALUES (new.id, new.search); END;"
    "CREATE TRIGGER IF NOT EXISTS clips_ad AFTER DELETE ON clips BEGIN"
    " INSERT INTO clips_fts(clips_fts, rowid, search) VALUES('delete', old.id, old.search); END;";

// A vocabulary ranked by frequency: common English words first, then made-up
// words (names, products, jargon) and some accented and non-Latin ones.
const std::vector<std::string>& vocabulary() {
  static const std::vector<std::string> v = [] {
    std::vector<std::string> w = {
        "the", "and", "for", "you", "that", "with", "this", "have", "from", "will", "your",
        "are", "not", "can", "all", "about", "please", "meeting", "today", "thanks", "here",
        "time", "new", "know", "just", "need", "would", "like", "should", "could", "also",
        "email", "send", "file", "project", "update", "team", "week", "tomorrow", "call",
        "report", "review", "change", "issue", "customer", "order", "number", "account",
        "password", "server", "error", "release", "version", "branch", "deploy", "config",
        "invoice", "payment", "address", "schedule", "budget", "contract", "draft", "final",
        "approved", "pending", "ticket", "support", "urgent", "deadline", "agenda", "lunch",
        "Köln", "Straße", "Grüße", "résumé", "café", "naïve", "mañana", "привет", "東京都",
        "データベース", "Zürich", "Ärger", "façade", "smörgåsbord"};
    const char* syl[] = {"ka", "lo", "mi", "ne", "ru", "ta", "vex", "zan", "bor", "qui",
                         "del", "fen", "gra", "hol", "jin", "mar", "pol", "sen", "tor", "ul"};
    std::mt19937 rng(7);
    while (w.size() < 4000) {
      std::string x;
      for (int k = 0, n = 2 + int(rng() % 3); k < n; ++k) x += syl[rng() % 20];
      w.push_back(x);
    }
    return w;
  }();
  return v;
}

// Deterministic, mixed clips: prose, links, code, JSON, contact details,
// reference numbers and longer notes, words drawn with a Zipf-like skew.
std::vector<std::string> makeClips() {
  std::mt19937 rng(12345);
  const auto& v = vocabulary();
  std::vector<double> weights(v.size());
  for (std::size_t r = 0; r < v.size(); ++r) weights[r] = 1.0 / std::pow(double(r + 1), 1.07);
  std::discrete_distribution<std::size_t> pick(weights.begin(), weights.end());
  auto word = [&]() -> const std::string& { return v[pick(rng)]; };
  std::vector<std::string> clips;
  clips.reserve(kRows);
  for (int i = 0; i < kRows; ++i) {
    std::string t;
    switch (rng() % 8) {
      case 0:
      case 1: {  // a sentence or a short paragraph
        const int n = 3 + int(rng() % 50);
        for (int k = 0; k < n; ++k) t += (k ? " " : "") + word();
        t += ".";
        break;
      }
      case 2:
        t = "https://" + word() + ".example.org/" + word() + "/" + std::to_string(rng() % 100000) +
            "?ref=" + word() + (rng() % 2 ? "&utm_source=newsletter" : "");
        break;
      case 3:
        t = "for (int i = 0; i < " + std::to_string(rng() % 1000) + "; ++i) {\n  " + word() +
            "[i] = compute_" + word() + "(i);\n}\nreturn " + word() + ";";
        break;
      case 4:
        t = "{\"id\": " + std::to_string(i) + ", \"name\": \"" + word() + "\", \"tags\": [\"" +
            word() + "\", \"" + word() + "\"], \"active\": " + (rng() % 2 ? "true" : "false") + "}";
        break;
      case 5:
        t = word() + "." + word() + "@example.com, +49 221 " +
            std::to_string(1000000 + rng() % 9000000) + ", " + word() + "weg " +
            std::to_string(rng() % 200) + ", 50667 Köln";
        break;
      case 6:
        t = "INV-" + std::to_string(2020 + rng() % 6) + "-" + std::to_string(10000 + rng() % 90000);
        break;
      default: {  // a longer note of several lines
        const int lines = 3 + int(rng() % 20);
        for (int l = 0; l < lines; ++l) {
          for (int k = 0; k < 6 + int(rng() % 10); ++k) t += word() + " ";
          t += "\n";
        }
      }
    }
    clips.push_back(std::move(t));
  }
  return clips;
}

const std::vector<std::string>& clips() {
  static const std::vector<std::string> c = makeClips();
  return c;
}

// What users type: words from across the frequency ranks, fragments of links,
// numbers and names, and two-word queries; quoted term by term as the store
// quotes them.
std::vector<std::string> makeQueries() {
  const auto& v = vocabulary();
  std::vector<std::string> q;
  for (std::size_t rank : {8, 40, 150, 400, 900, 1500, 2500, 3500})
    q.push_back("\"" + v[rank] + "\"");
  for (const char* fixed : {"\"utm_source\"", "\"INV-2023-4\"", "\"compute_\" \"return\"",
                            "\"Köln\"", "\"@example.com\" \"+49 221 7\"",
                            "\"meeting\" \"tomorrow\""})
    q.push_back(fixed);
  q.push_back("\"" + v[60] + "\" \"" + v[300] + "\"");
  q.push_back("\"" + v[1200].substr(0, 4) + "\"");
  return q;
}

const std::vector<std::string>& queries() {
  static const std::vector<std::string> q = makeQueries();
  return q;
}

std::map<std::string, double>& seconds() {
  static std::map<std::string, double> s;
  return s;
}

struct Variant {
  const char* name;
  bool encrypted;
};
const Variant kVariants[] = {{"encrypted", true}, {"plain", false}};

fs::path benchDir() {
  static const fs::path dir = [] {
    std::string tmpl = (fs::temp_directory_path() / "vd-cipher-bench-XXXXXX").string();
    return fs::path(mkdtemp(tmpl.data()));
  }();
  return dir;
}

sqlite3* openDb(const fs::path& path, bool encrypted) {
  sqlite3* db = nullptr;
  const int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX;
  if (sqlite3_open_v2(path.c_str(), &db, flags, encrypted ? vd::CipherVfs::name() : nullptr) !=
      SQLITE_OK)
    return nullptr;
  if (encrypted && (sqlite3_exec(db, kKey, nullptr, nullptr, nullptr) != SQLITE_OK ||
                    vd::CipherVfs::prepareKeyedConnection(db) != SQLITE_OK))
    return nullptr;
  if (sqlite3_exec(db, kSettings, nullptr, nullptr, nullptr) != SQLITE_OK ||
      sqlite3_exec(db, kSchema, nullptr, nullptr, nullptr) != SQLITE_OK)
    return nullptr;
  return db;
}

fs::path dbPath(const Variant& v) { return benchDir() / (std::string(v.name) + ".db"); }

void insertAll(benchmark::State& state, const Variant& v) {
  fs::remove(dbPath(v));
  fs::remove(dbPath(v).string() + "-wal");
  fs::remove(dbPath(v).string() + "-shm");
  const auto& data = clips();
  const auto start = std::chrono::steady_clock::now();
  sqlite3* db = openDb(dbPath(v), v.encrypted);
  if (!db) {
    state.SkipWithError("cannot open the database");
    return;
  }
  sqlite3_stmt* st = nullptr;
  sqlite3_prepare_v2(db,
                     "INSERT INTO clips(kind, created, app, text, size, fp, search) "
                     "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?4)",
                     -1, &st, nullptr);
  for (int i = 0; i < kRows; ++i) {
    const std::string& t = data[std::size_t(i)];
    sqlite3_bind_int(st, 1, i % 8);
    sqlite3_bind_double(st, 2, 1766300000.0 + i);
    sqlite3_bind_text(st, 3, i % 3 ? "org.gnome.TextEditor" : "firefox", -1, SQLITE_STATIC);
    sqlite3_bind_text(st, 4, t.data(), int(t.size()), SQLITE_STATIC);
    sqlite3_bind_int(st, 5, int(t.size()));
    const std::string fp = std::to_string(std::hash<std::string>{}(t));
    sqlite3_bind_text(st, 6, fp.data(), int(fp.size()), SQLITE_TRANSIENT);
    if (sqlite3_step(st) != SQLITE_DONE) {
      state.SkipWithError(sqlite3_errmsg(db));
      break;
    }
    sqlite3_reset(st);
  }
  sqlite3_finalize(st);
  sqlite3_close(db);
  const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  state.SetIterationTime(s);
  seconds()[std::string("insert/") + v.name] = s;
}

// One 4 KB page through the codec alone: the floor of every page read
// (verify and decrypt) and write (encrypt and tag) that misses SQLite's cache.
void BM_PageCodec(benchmark::State& state) {
  vd::PageCodec codec;
  vd::PageCodec::Key key{};
  vd::PageCodec::Salt salt{};
  key[0] = 1;
  codec.setKey(key, salt);
  std::vector<std::uint8_t> plain(vd::PageCodec::kPageSize, 0x41), enc(plain.size()), out(plain.size());
  std::fill(plain.begin() + vd::PageCodec::kIvOffset, plain.end(), 0);
  codec.encrypt(7, plain.data(), enc.data());
  const bool decrypt = state.range(0) == 0;
  state.SetLabel(decrypt ? "verify+decrypt" : "encrypt+tag");
  for (auto _ : state) {
    const bool ok = decrypt ? codec.decrypt(7, enc.data(), out.data())
                            : codec.encrypt(7, plain.data(), enc.data());
    benchmark::DoNotOptimize(ok);
  }
  state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(plain.size()));
}
BENCHMARK(BM_PageCodec)->Arg(0)->Arg(1);

void BM_Insert(benchmark::State& state) {
  const Variant& v = kVariants[state.range(0)];
  state.SetLabel(v.name);
  clips();
  for (auto _ : state) insertAll(state, v);
  state.SetItemsProcessed(std::int64_t(state.iterations()) * kRows);
}
BENCHMARK(BM_Insert)->Arg(0)->Arg(1)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_Search(benchmark::State& state) {
  const Variant& v = kVariants[state.range(0)];
  state.SetLabel(v.name);
  if (!fs::exists(dbPath(v))) {
    state.SkipWithError("run with BM_Insert first");
    return;
  }
  sqlite3* db = openDb(dbPath(v), v.encrypted);
  sqlite3_stmt* st = nullptr;
  sqlite3_prepare_v2(db,
                     "SELECT c.id, c.kind, c.created, c.app, c.text FROM clips c WHERE c.id IN "
                     "(SELECT rowid FROM clips_fts WHERE clips_fts MATCH ?1) "
                     "ORDER BY c.created DESC, c.id DESC LIMIT 200",
                     -1, &st, nullptr);
  std::int64_t rows = 0, searches = 0;
  double total = 0;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    for (const std::string& q : queries()) {
      sqlite3_bind_text(st, 1, q.c_str(), -1, SQLITE_STATIC);
      while (sqlite3_step(st) == SQLITE_ROW) ++rows;
      sqlite3_reset(st);
      ++searches;
    }
    const double s =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    state.SetIterationTime(s);
    total += s;
  }
  sqlite3_finalize(st);
  sqlite3_close(db);
  state.counters["rows"] = benchmark::Counter(double(rows), benchmark::Counter::kAvgIterations);
  state.SetItemsProcessed(searches);
  seconds()[std::string("search/") + v.name] = total / double(state.iterations());
}
BENCHMARK(BM_Search)->Arg(0)->Arg(1)->UseManualTime()->Unit(benchmark::kMillisecond)
    ->MinTime(3.0);

void BM_Ratio(benchmark::State& state) {
  for (auto _ : state) {
  }
  auto& s = seconds();
  const double insert = s["insert/encrypted"] / s["insert/plain"];
  const double search = s["search/encrypted"] / s["search/plain"];
  state.counters["insert_ratio"] = insert;
  state.counters["search_ratio"] = search;
  std::printf("encrypted/plain: insert %.2f (target <= 2.0), search %.2f (target <= 1.5)\n",
              insert, search);
  std::error_code ec;
  fs::remove_all(benchDir(), ec);
}
BENCHMARK(BM_Ratio)->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
