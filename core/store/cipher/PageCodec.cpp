#include "core/store/cipher/PageCodec.h"

#include <cstring>

#include <unistd.h>

#include <openssl/core_names.h>
#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/params.h>
#include <openssl/rand.h>

namespace vd {

namespace {

constexpr std::uint8_t kHmacSaltMask = 0x3a;
constexpr int kHmacKdfIterations = 2;
constexpr std::uint8_t kMagic[PageCodec::kSaltSize] = {'S', 'Q', 'L', 'i', 't', 'e', ' ', 'f',
                                                       'o', 'r', 'm', 'a', 't', ' ', '3', 0};

// Page 1 keeps its salt in the clear, so its encrypted body starts later.
inline std::size_t bodyStart(std::uint32_t pgno) { return pgno == 1 ? PageCodec::kSaltSize : 0; }

}  // namespace

struct PageCodec::Contexts {
  EVP_CIPHER_CTX* enc = nullptr;
  EVP_CIPHER_CTX* dec = nullptr;
  EVP_MAC* mac = nullptr;
  EVP_MAC_CTX* hmac = nullptr;
};

PageCodec::PageCodec() : ctx_(new Contexts) {
  ctx_->enc = EVP_CIPHER_CTX_new();
  ctx_->dec = EVP_CIPHER_CTX_new();
  ctx_->mac = EVP_MAC_fetch(nullptr, "HMAC", nullptr);
  if (ctx_->mac) ctx_->hmac = EVP_MAC_CTX_new(ctx_->mac);
}

PageCodec::~PageCodec() {
  EVP_CIPHER_CTX_free(ctx_->enc);
  EVP_CIPHER_CTX_free(ctx_->dec);
  EVP_MAC_CTX_free(ctx_->hmac);
  EVP_MAC_free(ctx_->mac);
  delete ctx_;
  OPENSSL_cleanse(key_.data(), key_.size());
}

const std::uint8_t* PageCodec::sqliteMagic() { return kMagic; }

bool PageCodec::deriveHmacKey(const Key& key, const Salt& salt, Key& hmacKey) {
  Salt masked;
  for (std::size_t i = 0; i < salt.size(); ++i) masked[i] = salt[i] ^ kHmacSaltMask;
  return PKCS5_PBKDF2_HMAC(reinterpret_cast<const char*>(key.data()), int(key.size()),
                           masked.data(), int(masked.size()), kHmacKdfIterations, EVP_sha512(),
                           int(hmacKey.size()), hmacKey.data()) == 1;
}

bool PageCodec::setKey(const Key& key, const Salt& salt) {
  if (keyed_ && key == key_ && salt == salt_) return true;
  keyed_ = false;
  if (!ctx_->enc || !ctx_->dec || !ctx_->hmac) return false;
  Key hmacKey;
  if (!deriveHmacKey(key, salt, hmacKey)) return false;
  OSSL_PARAM params[] = {
      OSSL_PARAM_construct_utf8_string(OSSL_MAC_PARAM_DIGEST, const_cast<char*>("SHA512"), 0),
      OSSL_PARAM_construct_end()};
  bool ok = EVP_MAC_init(ctx_->hmac, hmacKey.data(), hmacKey.size(), params) == 1 &&
            EVP_EncryptInit_ex(ctx_->enc, EVP_aes_256_cbc(), nullptr, key.data(), nullptr) == 1 &&
            EVP_DecryptInit_ex(ctx_->dec, EVP_aes_256_cbc(), nullptr, key.data(), nullptr) == 1 &&
            EVP_CIPHER_CTX_set_padding(ctx_->enc, 0) == 1 &&
            EVP_CIPHER_CTX_set_padding(ctx_->dec, 0) == 1;
  OPENSSL_cleanse(hmacKey.data(), hmacKey.size());
  if (!ok) return false;
  key_ = key;
  salt_ = salt;
  keyed_ = true;
  return true;
}

bool PageCodec::tag(std::uint32_t pgno, const std::uint8_t* body, std::size_t bodySize,
                    const std::uint8_t* iv, std::uint8_t* out) {
  const std::uint8_t pg[4] = {std::uint8_t(pgno), std::uint8_t(pgno >> 8), std::uint8_t(pgno >> 16),
                              std::uint8_t(pgno >> 24)};
  std::size_t len = 0;
  // Re-initialising without a key keeps the precomputed HMAC key schedule.
  return EVP_MAC_init(ctx_->hmac, nullptr, 0, nullptr) == 1 &&
         EVP_MAC_update(ctx_->hmac, body, bodySize) == 1 &&
         EVP_MAC_update(ctx_->hmac, iv, kIvSize) == 1 && EVP_MAC_update(ctx_->hmac, pg, 4) == 1 &&
         EVP_MAC_final(ctx_->hmac, out, &len, kTagSize) == 1 && len == kTagSize;
}

bool PageCodec::nextIv(std::uint8_t* iv) {
  const long pid = long(getpid());
  if (ivTaken_ == kIvBatch || pid != ivPid_) {
    if (RAND_bytes(ivPool_.data(), int(ivPool_.size())) != 1) return false;
    ivTaken_ = 0;
    ivPid_ = pid;
  }
  std::memcpy(iv, ivPool_.data() + ivTaken_++ * kIvSize, kIvSize);
  return true;
}

bool PageCodec::encrypt(std::uint32_t pgno, const std::uint8_t* in, std::uint8_t* out) {
  if (!keyed_ || pgno == 0) return false;
  const std::size_t start = bodyStart(pgno);
  const std::size_t bodySize = kIvOffset - start;
  std::uint8_t* iv = out + kIvOffset;
  if (!nextIv(iv)) return false;
  int n = 0;
  if (EVP_EncryptInit_ex(ctx_->enc, nullptr, nullptr, nullptr, iv) != 1 ||
      EVP_EncryptUpdate(ctx_->enc, out + start, &n, in + start, int(bodySize)) != 1 ||
      std::size_t(n) != bodySize)
    return false;
  if (pgno == 1) std::memcpy(out, salt_.data(), kSaltSize);
  return tag(pgno, out + start, bodySize, iv, out + kIvOffset + kIvSize);
}

bool PageCodec::decrypt(std::uint32_t pgno, const std::uint8_t* in, std::uint8_t* out) {
  if (!keyed_ || pgno == 0) return false;
  const std::size_t start = bodyStart(pgno);
  const std::size_t bodySize = kIvOffset - start;
  const std::uint8_t* iv = in + kIvOffset;
  std::uint8_t expected[kTagSize];
  if (!tag(pgno, in + start, bodySize, iv, expected)) return false;
  if (CRYPTO_memcmp(expected, iv + kIvSize, kTagSize) != 0) return false;
  int n = 0;
  if (EVP_DecryptInit_ex(ctx_->dec, nullptr, nullptr, nullptr, iv) != 1 ||
      EVP_DecryptUpdate(ctx_->dec, out + start, &n, in + start, int(bodySize)) != 1 ||
      std::size_t(n) != bodySize)
    return false;
  if (pgno == 1) std::memcpy(out, kMagic, kSaltSize);
  std::memset(out + kIvOffset, 0, kReserve);
  return true;
}

}  // namespace vd
