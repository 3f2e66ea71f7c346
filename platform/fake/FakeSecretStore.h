#pragma once

#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <utility>

#include "platform/SecretStore.h"

namespace vd {

// An in-memory keyring for tests. Failures can be injected per operation
// (a locked keyring, no service, any status), and the calls are counted so a
// test can see that nothing was added or changed.
class FakeSecretStore final : public SecretStore {
 public:
  Found find(const std::string& service, const std::string& account) override;
  Added add(const std::string& service, const std::string& account, const std::string& label,
            const Bytes& data) override;
  Changed replace(const std::string& service, const std::string& account, const std::string& label,
                  const Bytes& data) override;
  Changed remove(const std::string& service, const std::string& account) override;

  // From now on, find / add / replace / remove answer with this status (and message) instead
  // of working; nullopt restores normal behaviour.
  void failFind(std::optional<SecretStore::Status> status, std::string message = {});
  void failAdd(std::optional<SecretStore::Status> status, std::string message = {});
  void failReplace(std::optional<SecretStore::Status> status, std::string message = {});
  void failRemove(std::optional<SecretStore::Status> status, std::string message = {});

  // Direct access to the stored items, bypassing injected failures.
  void put(const std::string& service, const std::string& account, Bytes data);
  std::optional<Bytes> item(const std::string& service, const std::string& account) const;
  std::size_t itemCount() const;

  int findCalls() const;
  int addCalls() const;
  int replaceCalls() const;
  int removeCalls() const;
  // The label the item was last added or replaced with.
  std::optional<std::string> label(const std::string& service, const std::string& account) const;

 private:
  using Key = std::pair<std::string, std::string>;
  mutable std::mutex mutex_;
  std::map<Key, Bytes> items_;
  std::map<Key, std::string> labels_;
  std::optional<std::pair<SecretStore::Status, std::string>> findFailure_, addFailure_, replaceFailure_,
      removeFailure_;
  int findCalls_ = 0;
  int addCalls_ = 0;
  int replaceCalls_ = 0;
  int removeCalls_ = 0;
};

}  // namespace vd
