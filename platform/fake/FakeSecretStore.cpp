#include "platform/fake/FakeSecretStore.h"

namespace vd {

SecretStore::Found FakeSecretStore::find(const std::string& service, const std::string& account) {
  std::lock_guard<std::mutex> lock(mutex_);
  ++findCalls_;
  if (findFailure_) return {findFailure_->first, {}, findFailure_->second};
  auto it = items_.find({service, account});
  if (it == items_.end()) return {Status::notFound, {}, {}};
  return {Status::ok, it->second, {}};
}

SecretStore::Added FakeSecretStore::add(const std::string& service, const std::string& account,
                                        const std::string& label, const Bytes& data) {
  std::lock_guard<std::mutex> lock(mutex_);
  ++addCalls_;
  if (addFailure_) return {addFailure_->first, addFailure_->second};
  if (!items_.emplace(Key{service, account}, data).second) return {Status::duplicate, "item exists"};
  labels_[{service, account}] = label;
  return {Status::ok, {}};
}

SecretStore::Changed FakeSecretStore::replace(const std::string& service, const std::string& account,
                                              const std::string& label, const Bytes& data) {
  std::lock_guard<std::mutex> lock(mutex_);
  ++replaceCalls_;
  if (replaceFailure_) return {replaceFailure_->first, replaceFailure_->second};
  items_[{service, account}] = data;
  labels_[{service, account}] = label;
  return {Status::ok, {}};
}

SecretStore::Changed FakeSecretStore::remove(const std::string& service, const std::string& account) {
  std::lock_guard<std::mutex> lock(mutex_);
  ++removeCalls_;
  if (removeFailure_) return {removeFailure_->first, removeFailure_->second};
  items_.erase({service, account});
  labels_.erase({service, account});
  return {Status::ok, {}};
}

void FakeSecretStore::failFind(std::optional<SecretStore::Status> status, std::string message) {
  std::lock_guard<std::mutex> lock(mutex_);
  findFailure_.reset();
  if (status) findFailure_.emplace(*status, std::move(message));
}

void FakeSecretStore::failAdd(std::optional<SecretStore::Status> status, std::string message) {
  std::lock_guard<std::mutex> lock(mutex_);
  addFailure_.reset();
  if (status) addFailure_.emplace(*status, std::move(message));
}

void FakeSecretStore::failReplace(std::optional<SecretStore::Status> status, std::string message) {
  std::lock_guard<std::mutex> lock(mutex_);
  replaceFailure_.reset();
  if (status) replaceFailure_.emplace(*status, std::move(message));
}

void FakeSecretStore::failRemove(std::optional<SecretStore::Status> status, std::string message) {
  std::lock_guard<std::mutex> lock(mutex_);
  removeFailure_.reset();
  if (status) removeFailure_.emplace(*status, std::move(message));
}

void FakeSecretStore::put(const std::string& service, const std::string& account, Bytes data) {
  std::lock_guard<std::mutex> lock(mutex_);
  items_[{service, account}] = std::move(data);
}

std::optional<Bytes> FakeSecretStore::item(const std::string& service, const std::string& account) const {
  std::lock_guard<std::mutex> lock(mutex_);
  auto it = items_.find({service, account});
  if (it == items_.end()) return std::nullopt;
  return it->second;
}

std::size_t FakeSecretStore::itemCount() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return items_.size();
}

int FakeSecretStore::findCalls() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return findCalls_;
}

int FakeSecretStore::addCalls() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return addCalls_;
}

int FakeSecretStore::replaceCalls() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return replaceCalls_;
}

int FakeSecretStore::removeCalls() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return removeCalls_;
}

std::optional<std::string> FakeSecretStore::label(const std::string& service, const std::string& account) const {
  std::lock_guard<std::mutex> lock(mutex_);
  auto it = labels_.find({service, account});
  if (it == labels_.end()) return std::nullopt;
  return it->second;
}

}  // namespace vd
