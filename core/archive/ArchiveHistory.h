#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "core/model/Bytes.h"
#include "core/model/ClipRecord.h"
#include "core/model/Snippet.h"
#include "core/store/ClipStore.h"

namespace vd {

// What export reads and import writes: the history and its blob files. The
// application runs it over its store and blob folder; tests and the fuzzer
// use one held in memory.
class ArchiveHistory {
 public:
  using Mark = ClipStore::PageMark;

  virtual ~ArchiveHistory() = default;

  // The clips after `after`, newest first, at most `limit`; throws when the
  // history cannot be read.
  virtual std::vector<ClipRecord> page(const std::optional<Mark>& after, int limit) = 0;
  // An image clip's PNG; nothing when its file is missing or does not open.
  virtual std::optional<Bytes> image(const std::string& blobName) = 0;
  virtual std::vector<Snippet> snippets() = 0;

  // Stores a PNG as a blob file and returns its name; nothing on failure.
  virtual std::optional<std::string> saveImage(const Bytes& png) = 0;
  // A thumbnail for image bytes; nothing when they are no image.
  virtual std::optional<Bytes> thumbnail(const Bytes& image) = 0;
  // Stores a clip with de-duplication; false when it could not.
  virtual bool insert(const ClipRecord& clip) = 0;
  // Saves a new snippet; false when it could not (its trigger is taken).
  virtual bool saveSnippet(const Snippet& snippet) = 0;
  // Runs an import's writes as one: a store with transactions commits them
  // once (all or none) instead of once per clip. Throws when that fails.
  virtual void together(const std::function<void()>& writes) { writes(); }
};

}  // namespace vd
