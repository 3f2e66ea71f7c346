#include "app/model/ClipStoreHistory.h"

namespace vd {

ClipStoreHistory::ClipStoreHistory(std::unique_ptr<ClipStore> db, InstanceLock lock)
    : db_(std::move(db)), lock_(std::move(lock)) {}

std::vector<ClipRecord> ClipStoreHistory::search(const std::string& query, const ClipFilter& filter,
                                                 int limit) {
  return db_->search(query, filter, limit);
}
std::optional<ClipRecord> ClipStoreHistory::clip(std::int64_t id) { return db_->clip(id); }
std::int64_t ClipStoreHistory::insert(const ClipRecord& record, bool dedupe) {
  return db_->insert(record, dedupe);
}
void ClipStoreHistory::deleteClip(std::int64_t id) { db_->deleteClip(id); }
void ClipStoreHistory::deleteOlderThan(Date cutoff, const std::set<ClipKind>& kinds) {
  db_->deleteOlderThan(cutoff, kinds);
}
std::vector<std::string> ClipStoreHistory::purgeExpired(Date now) { return db_->purgeExpired(now); }
void ClipStoreHistory::setPinned(std::int64_t id, bool pinned) { db_->setPinned(id, pinned); }
bool ClipStoreHistory::setTitle(std::int64_t id, const std::string& title, const std::string& source) {
  return db_->setTitle(id, title, source);
}
void ClipStoreHistory::setOCR(std::int64_t id, const std::string& text) { db_->setOCR(id, text); }

void ClipStoreHistory::markRecognised(std::int64_t id, bool qrCode) {
  // The marker is one of two fixed texts and the id an integer: nothing
  // from a clip or a user reaches this statement's text.
  db_->exec(std::string("UPDATE clips SET meta = meta || ' · ' || '") + (qrCode ? "QR code" : "text found") +
            "' WHERE id = " + std::to_string(id) + " AND meta NOT LIKE '%·%'");
}

void ClipStoreHistory::addTag(std::int64_t id, const std::string& tag) { db_->addTag(id, tag); }
void ClipStoreHistory::removeTag(std::int64_t id, const std::string& tag) { db_->removeTag(id, tag); }
void ClipStoreHistory::keep(std::int64_t id) { db_->keep(id); }
void ClipStoreHistory::addToBoard(std::int64_t clip, std::int64_t board) { db_->add(clip, board); }
std::int64_t ClipStoreHistory::createBoard(const std::string& name) { return db_->createBoard(name); }
void ClipStoreHistory::enqueue(std::int64_t clip) { db_->enqueue(clip); }
void ClipStoreHistory::moveInQueue(std::int64_t clip, int to) { db_->moveInQueue(clip, to); }
std::optional<ClipRecord> ClipStoreHistory::queueAt(int position) { return db_->queueAt(position); }
bool ClipStoreHistory::dequeueAt(int position, std::int64_t clip) { return db_->dequeueAt(position, clip); }
void ClipStoreHistory::dequeue(std::int64_t clip) { db_->dequeue(clip); }
void ClipStoreHistory::clearQueue() { db_->clearQueue(); }
std::int64_t ClipStoreHistory::save(const Snippet& snippet) { return db_->save(snippet); }
void ClipStoreHistory::deleteSnippet(std::int64_t id) { db_->deleteSnippet(id); }
std::vector<std::int64_t> ClipStoreHistory::boardIDs(std::int64_t clip) { return db_->boardIDs(clip); }
std::vector<ClipRecord> ClipStoreHistory::queue() { return db_->queue(); }
int ClipStoreHistory::queueCount() { return int(db_->queueCount()); }
std::vector<Snippet> ClipStoreHistory::snippets() { return db_->snippets(); }
std::vector<Board> ClipStoreHistory::boards() { return db_->boards(); }
int ClipStoreHistory::count() { return int(db_->count()); }

std::vector<SourceApp> ClipStoreHistory::apps() {
  std::vector<SourceApp> out;
  for (auto& a : db_->apps()) out.push_back({a.bundle, a.name, int(a.count)});
  return out;
}

std::vector<std::string> ClipStoreHistory::blobReferences() { return db_->blobReferences(); }

}  // namespace vd
