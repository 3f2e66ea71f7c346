#include "platform/KeyVault.h"

#include <openssl/crypto.h>

#include "core/crypto/SecureRandom.h"

namespace vd::KeyVault {
namespace {

std::string withCause(const std::string& sentence, const std::string& cause) {
  return cause.empty() ? sentence : sentence + " (" + cause + ")";
}

[[noreturn]] void fail(SecretStore::Status status, const std::string& cause) {
  using S = SecretStore::Status;
  using K = KeyVaultError::Kind;
  switch (status) {
    case S::locked:
      throw KeyVaultError(K::locked, withCause("The keyring is locked. Unlock it and start Vandrel again.", cause));
    case S::unavailable:
      throw KeyVaultError(K::unavailable, withCause("No keyring service is answering.", cause));
    case S::duplicate:
      throw KeyVaultError(K::keyring, withCause("The keyring already holds a history key; it was left as it is.", cause));
    default:
      throw KeyVaultError(K::keyring, withCause("The keyring could not be used.", cause));
  }
}

}  // namespace

Bytes key(SecretStore& store, const RandomSource& random, bool historyExists) {
  SecretStore::Found found = store.find(service, account);
  if (found.status == SecretStore::Status::ok) {
    if (found.data.size() == keySize) return std::move(found.data);
    const std::size_t size = found.data.size();
    OPENSSL_cleanse(found.data.data(), found.data.size());
    throw KeyVaultError(KeyVaultError::Kind::wrongSize,
                        "The history key in the keyring has the wrong size (" + std::to_string(size) +
                            " bytes instead of 32); it was left as it is.");
  }
  if (found.status != SecretStore::Status::notFound) fail(found.status, found.message);
  if (historyExists)
    throw KeyVaultError(KeyVaultError::Kind::missing,
                        "The keyring holds no history key for the existing history; no new key was made.");

  Bytes fresh(keySize);
  const bool ok = random ? random(fresh.data(), fresh.size()) : SecureRandom::fill(fresh.data(), fresh.size());
  if (!ok) {
    OPENSSL_cleanse(fresh.data(), fresh.size());
    throw KeyVaultError(KeyVaultError::Kind::random, "The system's secure random source failed.");
  }
  SecretStore::Added added = store.add(service, account, label, fresh);
  if (added.status != SecretStore::Status::ok) {
    OPENSSL_cleanse(fresh.data(), fresh.size());
    fail(added.status, added.message);
  }
  return fresh;
}

}  // namespace vd::KeyVault
