#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "core/model/Board.h"
#include "core/model/Bytes.h"
#include "core/model/ClipFilter.h"
#include "core/model/ClipKind.h"
#include "core/model/ClipRecord.h"
#include "core/model/Date.h"
#include "core/model/Snippet.h"
#include "core/store/ClipStoreArg.h"
#include "core/store/ClipStoreError.h"
#include "core/store/ClipStoreTokenizer.h"

struct sqlite3;
struct sqlite3_stmt;

namespace vd {

// The history database: one connection to an encrypted SQLite file holding
// clips, tags, boards, the paste queue and snippets, with a full-text index
// over each clip's search text, keyed by a recency sequence (ClipRecency.h)
// so it lists matches newest first. Writes and the search throw
// ClipStoreError; the small reads used for display return what they could
// read.
//
// The connection is opened in serialized mode, so single calls may come from
// any thread; the insert and the queue move assume nobody else uses the
// connection while they run. An insert is one transaction (a savepoint
// inside the caller's), and a write waits a few seconds for another
// connection's lock before it fails.
class ClipStore {
 public:
  using Tokenizer = ClipStoreTokenizer;
  using Arg = ClipStoreArg;

  struct App {
    std::string bundle;
    std::string name;
    std::int64_t count = 0;
    bool operator==(const App&) const = default;
  };
  struct KindSize {
    ClipKind kind = ClipKind::text;
    std::int64_t count = 0;
    std::int64_t bytes = 0;
    bool operator==(const KindSize&) const = default;
  };

  static constexpr std::size_t keySize = 32;
  // Entries `queue` lists; the queue itself has no limit.
  static constexpr int queueReadLimit = 500;

  // Opens or creates the database at `path`. With a key (exactly 32 bytes)
  // the file is encrypted; without one it is a plain SQLite file.
  ClipStore(const std::string& path, std::optional<Bytes> key, Tokenizer tokenizer);
  ~ClipStore();
  ClipStore(const ClipStore&) = delete;
  ClipStore& operator=(const ClipStore&) = delete;

  Tokenizer tokenizer() const { return tokenizer_; }

  // A number that changes whenever the database file changes, through this
  // connection or any other; equal numbers mean nothing changed in between.
  // Runs no statement, so callers can ask it on every refresh.
  std::uint64_t dataVersion() const;

  // Runs one or more statements without arguments or rows. Never splice
  // user text into it.
  void exec(const std::string& sql);
  // Runs `body` between BEGIN and COMMIT; rolls back and rethrows on failure.
  void transaction(const std::function<void()>& body);

  // Clip writes.
  std::int64_t insert(const ClipRecord& record, bool dedupe);
  void deleteClip(std::int64_t id);
  void deleteAll(bool keepPinned);
  void clearHistory();
  void keep(std::int64_t id);
  void deleteOlderThan(Date date, const std::optional<std::set<ClipKind>>& kinds);
  std::vector<std::string> purgeExpired(Date now);
  void setPinned(std::int64_t id, bool pinned);
  bool setTitle(std::int64_t id, const std::string& title, const std::string& source);
  void setText(std::int64_t id, const std::string& text);
  void setNote(std::int64_t id, const std::string& note);
  void setOCR(std::int64_t id, const std::string& ocr);
  void addTag(std::int64_t id, const std::string& tag);
  void removeTag(std::int64_t id, const std::string& tag);

  // Search and reads.
  std::vector<ClipRecord> search(std::string_view query, const ClipFilter& filter, int limit);
  std::optional<ClipRecord> clip(std::int64_t id);
  std::int64_t count();
  std::vector<std::string> allTags();
  std::vector<App> apps();
  std::vector<KindSize> sizesByKind();
  static std::int64_t fileSize(const std::string& path);
  // The full-text expression for a trimmed query, or nothing when the query
  // has to be matched by pattern instead.
  std::optional<std::string> ftsExpression(std::string_view trimmedQuery) const;
  // What the full-text index holds for a clip.
  static std::string searchText(const ClipRecord& record);

  // Whole-history reads for the archive and the blob sweep: one pass each,
  // whatever the size of the history.
  std::vector<ClipRecord> allClips();
  // Every clip, newest first (the higher id first at equal times), one page
  // at a time: the page after `after` (the last clip of the page before),
  // from the start without one. A short page is the last. Throws.
  struct PageMark {
    Date created = 0;
    std::int64_t id = 0;
  };
  std::vector<ClipRecord> page(const std::optional<PageMark>& after, int limit);
  std::vector<std::string> blobReferences();

  // Boards.
  std::vector<Board> boards();
  std::int64_t createBoard(const std::string& name);
  void renameBoard(std::int64_t board, const std::string& name);
  void deleteBoard(std::int64_t board);
  void add(std::int64_t clip, std::int64_t board);
  void remove(std::int64_t clip, std::int64_t board);
  std::vector<std::int64_t> boardIDs(std::int64_t clip);

  // Paste queue.
  std::vector<ClipRecord> queue();
  void enqueue(std::int64_t clip);
  void dequeue(std::int64_t clip);
  // One entry by its position in queue order (0 is the first), however long
  // the queue: the clip there, or nothing past the end.
  std::optional<ClipRecord> queueAt(std::int64_t position);
  // Removes only the entry at that position, and only while it still holds
  // `clip`; other entries of the same clip stay. True when one was removed.
  bool dequeueAt(std::int64_t position, std::int64_t clip);
  void clearQueue();
  std::int64_t queueCount();
  void moveInQueue(std::int64_t clip, std::int64_t to);

  // Snippets.
  std::vector<Snippet> snippets();
  std::int64_t save(const Snippet& snippet);
  void deleteSnippet(std::int64_t id);

 private:
  using RowReader = std::function<void(sqlite3_stmt*)>;

  // Runs exactly the first statement of `sql` with positional arguments.
  void run(const std::string& sql, const std::vector<Arg>& args, const RowReader& row = {});
  // run() for the small reads: a failure leaves what was read.
  void runQuietly(const std::string& sql, const std::vector<Arg>& args, const RowReader& row);
  std::vector<ClipRecord> readRows(const std::string& clause, const std::vector<Arg>& args,
                                   std::int64_t limit);
  void readTags(std::vector<ClipRecord>& records);
  void rebuildSearch(std::int64_t id);
  std::int64_t insertNow(const ClipRecord& record, bool dedupe);
  // A free recency sequence for a clip of `created`; `moving` is the clip
  // that takes it when one already stored moves (0 for a new one).
  std::int64_t nextSequence(Date created, std::int64_t moving);
  // A place kept free when the sequences are dealt out again.
  struct Reservation {
    Date created = 0;
    std::int64_t moving = 0;
  };
  // What the `search` column holds for a record (see the migration).
  static std::string storedSearch(const ClipRecord& record);

  // Brings a file of any earlier layout up to the current one.
  void migrate();
  void addColumn(const std::string& declaration);
  bool sequenceConsistent();
  // Gives every clip its sequence and rebuilds the index; returns the
  // reserved sequence (0 without a reservation).
  std::int64_t buildSequence(std::optional<Reservation> reserve = std::nullopt);
  std::string textValue(const std::string& sql);
  void digestFingerprints();
  // What `fp` holds: the first bytes of the fingerprint's SHA-256.
  static Bytes fingerprintDigest(std::string_view fingerprint);

  // Search plans. Each returns nothing when it cannot answer within what it
  // may spend, and the caller falls back to the next.
  struct Conditions {
    std::vector<std::string> sql;
    std::vector<Arg> args;
  };
  std::optional<std::vector<ClipRecord>> newestFromIndex(const std::string& expression,
                                                         const Conditions& conditions, int limit,
                                                         std::int64_t budget);
  std::optional<std::vector<std::int64_t>> shortTermCandidates(std::string_view term,
                                                               std::int64_t most);
  template <class NextSequence>
  std::optional<std::vector<ClipRecord>> newestOf(NextSequence&& next, const Conditions& conditions,
                                                  int limit, std::int64_t budget);
  std::vector<ClipRecord> searchBySet(const std::string& expression, Conditions conditions,
                                      int limit);
  std::optional<std::string> foldedForIndex(std::string_view term);
  void releaseTokenizer();
  std::int64_t fewMatches();
  // Runs `body` as one unit: its own transaction, or a savepoint inside the
  // caller's.
  void atomically(const std::function<void()>& body);

  sqlite3* db_ = nullptr;
  Tokenizer tokenizer_;
  // The tokenizer the file's index was made with.
  Tokenizer indexTokenizer_ = Tokenizer::trigram;
  // The index's own tokenizer, to fold a short term as the index folds it.
  struct IndexTokenizer;
  IndexTokenizer* folding_ = nullptr;
  bool vocabularyReady_ = false;
};

}  // namespace vd
