#pragma once

#include <map>
#include <mutex>

#include "core/ai/AIKeyStore.h"

namespace vd {

// Keys in memory, for tests: stored exactly as given (no trimming); none or
// the empty text removes the entry. It never fails.
class MemoryKeyStore final : public AIKeyStore {
 public:
  std::optional<std::string> key(CloudProvider provider) override {
    std::lock_guard<std::mutex> lock(mutex_);
    auto it = keys_.find(provider);
    if (it == keys_.end()) return std::nullopt;
    return it->second;
  }

  void setKey(const std::optional<std::string>& key, CloudProvider provider) override {
    std::lock_guard<std::mutex> lock(mutex_);
    if (!key || key->empty()) {
      keys_.erase(provider);
    } else {
      keys_[provider] = *key;
    }
  }

 private:
  std::mutex mutex_;
  std::map<CloudProvider, std::string> keys_;
};

}  // namespace vd
