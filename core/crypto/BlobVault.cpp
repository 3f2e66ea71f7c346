#include "core/crypto/BlobVault.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/sha.h>

#include <climits>
#include <memory>

#include "core/crypto/SecureRandom.h"

namespace vd {
namespace {

constexpr int archiveRounds = 50000;

struct CtxFree {
  void operator()(EVP_CIPHER_CTX* c) const { EVP_CIPHER_CTX_free(c); }
};
using Ctx = std::unique_ptr<EVP_CIPHER_CTX, CtxFree>;

[[noreturn]] void cryptoFailure(const char* what) {
  throw BlobVaultError(BlobVaultError::Kind::crypto, std::string("AES-GCM failed: ") + what);
}

void checkKey(const Bytes& key) {
  if (key.size() != BlobVault::keySize)
    throw BlobVaultError(BlobVaultError::Kind::badKey,
                         "The key is " + std::to_string(key.size()) + " bytes long; AES-256 needs 32.");
}

void checkLength(std::size_t size) {
  if (size > static_cast<std::size_t>(INT_MAX) - BlobVault::overhead)
    throw BlobVaultError(BlobVaultError::Kind::crypto, "The payload is too large to seal.");
}

}  // namespace

BlobVault::BlobVault(Bytes keyData) : key_(std::move(keyData)) {}

BlobVault::~BlobVault() {
  if (!key_.empty()) OPENSSL_cleanse(key_.data(), key_.size());
}

Bytes BlobVault::seal(const Bytes& plaintext) const {
  checkKey(key_);
  checkLength(plaintext.size());
  Bytes out(nonceSize + plaintext.size() + tagSize);
  unsigned char* nonce = out.data();
  unsigned char* cipher = out.data() + nonceSize;
  unsigned char* tag = cipher + plaintext.size();
  if (!SecureRandom::fill(nonce, nonceSize)) cryptoFailure("the random source failed");

  Ctx ctx(EVP_CIPHER_CTX_new());
  if (!ctx) cryptoFailure("out of memory");
  int len = 0;
  if (EVP_EncryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr, nullptr, nullptr) != 1 ||
      EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_IVLEN, nonceSize, nullptr) != 1 ||
      EVP_EncryptInit_ex(ctx.get(), nullptr, nullptr, key_.data(), nonce) != 1)
    cryptoFailure("cannot set up the cipher");
  if (!plaintext.empty() &&
      EVP_EncryptUpdate(ctx.get(), cipher, &len, plaintext.data(), static_cast<int>(plaintext.size())) != 1)
    cryptoFailure("cannot encrypt");
  int tail = 0;
  if (EVP_EncryptFinal_ex(ctx.get(), cipher + len, &tail) != 1 ||
      EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_GET_TAG, tagSize, tag) != 1)
    cryptoFailure("cannot finish encrypting");
  return out;
}

Bytes BlobVault::open(const Bytes& sealed) const {
  checkKey(key_);
  if (sealed.size() < overhead)
    throw BlobVaultError(BlobVaultError::Kind::tooShort,
                         "The sealed data is " + std::to_string(sealed.size()) +
                             " bytes long; at least 28 are needed.");
  checkLength(sealed.size() - overhead);
  const unsigned char* nonce = sealed.data();
  const unsigned char* cipher = sealed.data() + nonceSize;
  const std::size_t cipherSize = sealed.size() - overhead;
  // EVP_CTRL_GCM_SET_TAG takes a non-const pointer but only reads from it.
  Bytes tag(sealed.end() - tagSize, sealed.end());

  Ctx ctx(EVP_CIPHER_CTX_new());
  if (!ctx) cryptoFailure("out of memory");
  Bytes plain(cipherSize);
  int len = 0;
  if (EVP_DecryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr, nullptr, nullptr) != 1 ||
      EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_IVLEN, nonceSize, nullptr) != 1 ||
      EVP_DecryptInit_ex(ctx.get(), nullptr, nullptr, key_.data(), nonce) != 1)
    cryptoFailure("cannot set up the cipher");
  if (cipherSize > 0 &&
      EVP_DecryptUpdate(ctx.get(), plain.data(), &len, cipher, static_cast<int>(cipherSize)) != 1)
    cryptoFailure("cannot decrypt");
  if (EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_TAG, tagSize, tag.data()) != 1)
    cryptoFailure("cannot set the tag");
  int tail = 0;
  // Only here is the tag checked; nothing decrypted is returned before it.
  if (EVP_DecryptFinal_ex(ctx.get(), plain.data() + len, &tail) != 1) {
    OPENSSL_cleanse(plain.data(), plain.size());
    throw BlobVaultError(BlobVaultError::Kind::authentication,
                         "The sealed data did not authenticate (wrong key, or the data was changed).");
  }
  return plain;
}

Bytes BlobVault::archiveKey(std::string_view passphrase, const Bytes& salt) {
  Bytes first;
  first.reserve(salt.size() + passphrase.size());
  first.insert(first.end(), salt.begin(), salt.end());
  first.insert(first.end(), passphrase.begin(), passphrase.end());
  Bytes digest(SHA256_DIGEST_LENGTH);
  SHA256(first.data(), first.size(), digest.data());
  OPENSSL_cleanse(first.data(), first.size());
  for (int round = 1; round < archiveRounds; ++round) SHA256(digest.data(), digest.size(), digest.data());
  return digest;
}

}  // namespace vd
