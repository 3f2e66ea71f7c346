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
                                        const std::string&, const Bytes& data) {
  std::lock_guard<std::mutex> lock(mutex_);
  ++addCalls_;
  if (addFailure_) return {addFailure_->first, addFailure_->second};
  if (!items_.emplace(Key{service, account}, data).second) return {Status::duplicate, "item exists"};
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

}  // namespace vd
