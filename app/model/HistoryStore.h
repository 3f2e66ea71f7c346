#pragma once

#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "core/model/Board.h"
#include "core/model/ClipFilter.h"
#include "core/model/ClipKind.h"
#include "core/model/ClipRecord.h"
#include "core/model/Date.h"
#include "core/model/Snippet.h"

namespace vd {

class ClipStore;

// A source application with the number of its clips, for the filter menu.
struct SourceApp {
  std::string bundle;
  std::string name;
  int count = 0;

  bool operator==(const SourceApp&) const = default;
};

// The part of the history database the application model works with. The
// application runs it over the encrypted ClipStore (ClipStoreHistory); tests
// put an in-memory or fault-injecting one in its place. Operations that
// change data and the search throw ClipStoreError; the small display reads
// report nothing and return what they read.
class HistoryStore {
 public:
  virtual ~HistoryStore() = default;

  virtual std::vector<ClipRecord> search(const std::string& query, const ClipFilter& filter,
                                         int limit) = 0;
  virtual std::optional<ClipRecord> clip(std::int64_t id) = 0;
  virtual std::int64_t insert(const ClipRecord& record, bool dedupe) = 0;
  virtual void deleteClip(std::int64_t id) = 0;
  virtual void deleteOlderThan(Date cutoff, const std::set<ClipKind>& kinds) = 0;
  virtual std::vector<std::string> purgeExpired(Date now) = 0;
  virtual void setPinned(std::int64_t id, bool pinned) = 0;
  virtual bool setTitle(std::int64_t id, const std::string& title, const std::string& source) = 0;
  virtual void setOCR(std::int64_t id, const std::string& text) = 0;
  // Appends " · " and the marker to the clip's meta unless it has one.
  virtual void markRecognised(std::int64_t id, bool qrCode) = 0;
  virtual void addTag(std::int64_t id, const std::string& tag) = 0;
  // A tag the clip does not carry changes nothing.
  virtual void removeTag(std::int64_t id, const std::string& tag) = 0;
  // Clears the clip's expiry, so a detected secret stays.
  virtual void keep(std::int64_t id) = 0;
  virtual void addToBoard(std::int64_t clip, std::int64_t board) = 0;
  // The board of that name, made when there is none; its id.
  virtual std::int64_t createBoard(const std::string& name) = 0;
  virtual void enqueue(std::int64_t clip) = 0;
  virtual void moveInQueue(std::int64_t clip, int to) = 0;
  // The clip at a queue position (0 first), past the queue read's limit
  // too; nothing past the end.
  virtual std::optional<ClipRecord> queueAt(int position) = 0;
  // Removes the one entry at that position while it holds `clip`.
  virtual bool dequeueAt(int position, std::int64_t clip) = 0;
  // Removes every entry of the clip.
  virtual void dequeue(std::int64_t clip) = 0;
  virtual void clearQueue() = 0;

  // Inserts a snippet with id 0, else updates that row; the snippet's id.
  // Throws ClipStoreError::triggerTaken when another snippet has the
  // trigger.
  virtual std::int64_t save(const Snippet& snippet) = 0;
  virtual void deleteSnippet(std::int64_t id) = 0;

  virtual std::vector<std::int64_t> boardIDs(std::int64_t clip) = 0;
  virtual std::vector<ClipRecord> queue() = 0;
  virtual int queueCount() = 0;
  virtual std::vector<Snippet> snippets() = 0;
  virtual std::vector<Board> boards() = 0;
  virtual int count() = 0;
  virtual std::vector<SourceApp> apps() = 0;
  // Every tag in use, most used first, equal counts by name; empty when it
  // cannot be read.
  virtual std::vector<std::string> allTags() { return {}; }

  // Every blob reference a stored clip holds, however many clips there are.
  // Throws when the clips cannot be read: the caller must not take an
  // unreadable history for an empty one.
  virtual std::vector<std::string> blobReferences() = 0;

  // A number that changes whenever the stored data changes, whoever changed
  // it; absent when the store cannot tell. Lets a refresh skip re-reading
  // what cannot have changed.
  virtual std::optional<std::uint64_t> dataVersion() { return std::nullopt; }

  // The database itself, for collaborators that write through it (the AI
  // coordinator); absent for stores that are not backed by one.
  virtual ClipStore* database() { return nullptr; }
};

}  // namespace vd
