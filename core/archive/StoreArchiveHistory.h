#pragma once

#include <functional>

#include "core/archive/ArchiveHistory.h"
#include "core/store/BlobStore.h"
#include "core/store/ClipStore.h"

namespace vd {

// The archive's view of the encrypted history and its blob folder.
class StoreArchiveHistory final : public ArchiveHistory {
 public:
  using Thumbnailer = std::function<std::optional<Bytes>(const Bytes& image)>;

  StoreArchiveHistory(ClipStore& store, BlobStore& blobs, Thumbnailer thumbnail)
      : store_(store), blobs_(blobs), thumbnail_(std::move(thumbnail)) {}

  std::vector<ClipRecord> page(const std::optional<Mark>& after, int limit) override {
    return store_.page(after, limit);
  }
  std::optional<Bytes> image(const std::string& blobName) override { return blobs_.load(blobName); }
  std::vector<Snippet> snippets() override { return store_.snippets(); }

  std::optional<std::string> saveImage(const Bytes& png) override {
    try {
      return blobs_.save(png);
    } catch (const std::exception&) {
      return std::nullopt;
    }
  }
  std::optional<Bytes> thumbnail(const Bytes& image) override {
    return thumbnail_ ? thumbnail_(image) : std::nullopt;
  }
  bool insert(const ClipRecord& clip) override {
    try {
      store_.insert(clip, true);
      return true;
    } catch (const std::exception&) {
      return false;
    }
  }
  void together(const std::function<void()>& writes) override { store_.transaction(writes); }
  bool saveSnippet(const Snippet& snippet) override {
    try {
      store_.save(snippet);
      return true;
    } catch (const std::exception&) {
      return false;
    }
  }

 private:
  ClipStore& store_;
  BlobStore& blobs_;
  Thumbnailer thumbnail_;
};

}  // namespace vd
