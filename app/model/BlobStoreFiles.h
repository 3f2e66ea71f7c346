#pragma once

#include <memory>

#include "app/model/BlobFiles.h"
#include "core/store/BlobStore.h"

namespace vd {

// The model's blob files over the encrypted BlobStore.
class BlobStoreFiles final : public BlobFiles {
 public:
  explicit BlobStoreFiles(std::unique_ptr<BlobStore> store) : store_(std::move(store)) {}

  std::string save(const Bytes& plain) override { return store_->save(plain); }
  std::optional<Bytes> load(const std::string& name) override { return store_->load(name); }
  void remove(const std::string& name) override { store_->remove(name); }
  std::set<std::string> allHashes() override { return store_->allHashes(); }

  BlobStore& store() { return *store_; }

 private:
  std::unique_ptr<BlobStore> store_;
};

}  // namespace vd
