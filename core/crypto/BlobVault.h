#pragma once

#include <cstddef>
#include <string_view>

#include "core/crypto/BlobVaultError.h"
#include "core/model/Bytes.h"

namespace vd {

// Seals and opens payloads with AES-256-GCM under one key. The sealed form
// is the combined layout: a 12-byte random nonce, the ciphertext (as long as
// the plaintext) and the 16-byte tag; no additional authenticated data. The
// vault over the history key protects blob files; one over archiveKey()
// protects archives. The key never leaves the vault except through key().
class BlobVault {
 public:
  static constexpr std::size_t keySize = 32;
  static constexpr std::size_t nonceSize = 12;
  static constexpr std::size_t tagSize = 16;
  static constexpr std::size_t overhead = nonceSize + tagSize;

  explicit BlobVault(Bytes keyData);
  BlobVault(const BlobVault&) = default;
  BlobVault(BlobVault&&) = default;
  BlobVault& operator=(const BlobVault&) = default;
  BlobVault& operator=(BlobVault&&) = default;
  ~BlobVault();  // wipes the key

  const Bytes& key() const { return key_; }

  // A fresh random nonce on every call, so equal plaintexts seal differently.
  // Throws BlobVaultError (badKey, crypto).
  Bytes seal(const Bytes& plaintext) const;

  // Throws BlobVaultError (badKey, tooShort, authentication, crypto).
  Bytes open(const Bytes& sealed) const;

  // The archive key: SHA-256 applied 50,000 times, the first round over the
  // salt followed by the passphrase's UTF-8 bytes, each later round over the
  // previous digest. Deterministic; never fails.
  static Bytes archiveKey(std::string_view passphrase, const Bytes& salt);

 private:
  Bytes key_;
};

}  // namespace vd
