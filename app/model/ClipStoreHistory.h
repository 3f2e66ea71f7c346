#pragma once

#include <memory>

#include "app/model/HistoryStore.h"
#include "app/model/InstanceLock.h"
#include "core/store/ClipStore.h"

namespace vd {

// The model's history over the encrypted database. It also holds the data
// folder's single-instance lock, so the history stays locked for as long
// as it is open.
class ClipStoreHistory final : public HistoryStore {
 public:
  explicit ClipStoreHistory(std::unique_ptr<ClipStore> db, InstanceLock lock = {});

  std::vector<ClipRecord> search(const std::string& query, const ClipFilter& filter, int limit) override;
  std::optional<ClipRecord> clip(std::int64_t id) override;
  std::int64_t insert(const ClipRecord& record, bool dedupe) override;
  void deleteClip(std::int64_t id) override;
  void deleteOlderThan(Date cutoff, const std::set<ClipKind>& kinds) override;
  std::vector<std::string> purgeExpired(Date now) override;
  void setPinned(std::int64_t id, bool pinned) override;
  bool setTitle(std::int64_t id, const std::string& title, const std::string& source) override;
  void setOCR(std::int64_t id, const std::string& text) override;
  void markRecognised(std::int64_t id, bool qrCode) override;
  void addTag(std::int64_t id, const std::string& tag) override;
  void removeTag(std::int64_t id, const std::string& tag) override;
  void keep(std::int64_t id) override;
  void addToBoard(std::int64_t clip, std::int64_t board) override;
  std::int64_t createBoard(const std::string& name) override;
  void enqueue(std::int64_t clip) override;
  void moveInQueue(std::int64_t clip, int to) override;
  std::optional<ClipRecord> queueAt(int position) override;
  bool dequeueAt(int position, std::int64_t clip) override;
  void dequeue(std::int64_t clip) override;
  void clearQueue() override;
  std::int64_t save(const Snippet& snippet) override;
  void deleteSnippet(std::int64_t id) override;
  std::vector<std::int64_t> boardIDs(std::int64_t clip) override;
  std::vector<ClipRecord> queue() override;
  int queueCount() override;
  std::vector<Snippet> snippets() override;
  std::vector<Board> boards() override;
  int count() override;
  std::vector<SourceApp> apps() override;
  std::vector<std::string> allTags() override { return db_->allTags(); }
  std::vector<std::string> blobReferences() override;
  std::optional<std::uint64_t> dataVersion() override { return db_->dataVersion(); }
  ClipStore* database() override { return db_.get(); }

 private:
  std::unique_ptr<ClipStore> db_;
  InstanceLock lock_;
};

}  // namespace vd
