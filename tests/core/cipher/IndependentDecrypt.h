#pragma once

// A second reading of the on-disk format, written straight against OpenSSL
// and sharing nothing with the codec, so the two can check each other.

#include <cstdint>
#include <cstring>
#include <optional>
#include <vector>

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>

namespace vd::test {


// Verifies and decrypts page `pgno` (1-based) of `file`; nullopt on a bad tag.
inline std::optional<std::vector<std::uint8_t>> decryptPageIndependently(
    const std::vector<std::uint8_t>& file, std::uint32_t pgno, const std::uint8_t key[32]) {
  const std::size_t ps = 4096, reserve = 80;
  if (file.size() < pgno * ps) return std::nullopt;
  const std::uint8_t* page = file.data() + (pgno - 1) * ps;
  std::uint8_t salt[16];
  for (int i = 0; i < 16; ++i) salt[i] = file[i] ^ 0x3a;
  std::uint8_t macKey[32];
  PKCS5_PBKDF2_HMAC(reinterpret_cast<const char*>(key), 32, salt, 16, 2, EVP_sha512(), 32, macKey);
  const std::size_t start = pgno == 1 ? 16 : 0;
  const std::size_t end = ps - reserve;  // the IV starts here
  std::vector<std::uint8_t> msg(page + start, page + end + 16);
  for (int i = 0; i < 4; ++i) msg.push_back(std::uint8_t(pgno >> (8 * i)));
  std::uint8_t mac[64];
  unsigned macLen = 0;
  HMAC(EVP_sha512(), macKey, 32, msg.data(), msg.size(), mac, &macLen);
  if (macLen != 64 || CRYPTO_memcmp(mac, page + end + 16, 64) != 0) return std::nullopt;
  std::vector<std::uint8_t> out(ps, 0);
  EVP_CIPHER_CTX* c = EVP_CIPHER_CTX_new();
  int n = 0;
  EVP_DecryptInit_ex(c, EVP_aes_256_cbc(), nullptr, key, page + end);
  EVP_CIPHER_CTX_set_padding(c, 0);
  EVP_DecryptUpdate(c, out.data() + start, &n, page + start, int(end - start));
  EVP_CIPHER_CTX_free(c);
  if (pgno == 1) std::memcpy(out.data(), "SQLite format 3", 16);
  return out;
}

// The whole file decrypted into a plain SQLite database (reserve bytes kept).
inline std::optional<std::vector<std::uint8_t>> decryptFileIndependently(
    const std::vector<std::uint8_t>& file, const std::uint8_t key[32]) {
  if (file.empty() || file.size() % 4096 != 0) return std::nullopt;
  std::vector<std::uint8_t> plain;
  for (std::uint32_t p = 1; p <= file.size() / 4096; ++p) {
    auto page = decryptPageIndependently(file, p, key);
    if (!page) return std::nullopt;
    plain.insert(plain.end(), page->begin(), page->end());
  }
  return plain;
}

// Verifies and decrypts one stored page image (a database page, a WAL
// frame's or a journal record's) of page `pgno` under the database `salt`.
inline std::optional<std::vector<std::uint8_t>> decryptImageIndependently(
    const std::uint8_t* image, std::uint32_t pgno, const std::uint8_t key[32],
    const std::uint8_t salt[16]) {
  std::vector<std::uint8_t> file(image, image + 4096);
  if (pgno != 1) {
    // Pages other than the first keep no salt: lay the image out as page
    // `pgno` of a file whose first page starts with the salt.
    std::vector<std::uint8_t> laid(std::size_t(pgno) * 4096, 0);
    std::memcpy(laid.data(), salt, 16);
    std::memcpy(laid.data() + (pgno - 1) * 4096, image, 4096);
    file.swap(laid);
  }
  return decryptPageIndependently(file, pgno, key);
}

// Encrypts one plaintext page as page `pgno` with the given IV, the inverse
// of decryptPageIndependently: AES-256-CBC of the body, then HMAC-SHA512 of
// body, IV and page number. Page 1 starts with the salt in the clear.
inline std::vector<std::uint8_t> encryptPageIndependently(const std::uint8_t* plain,
                                                          std::uint32_t pgno,
                                                          const std::uint8_t key[32],
                                                          const std::uint8_t salt[16],
                                                          const std::uint8_t iv[16]) {
  const std::size_t ps = 4096, end = ps - 80, start = pgno == 1 ? 16 : 0;
  std::vector<std::uint8_t> out(ps, 0);
  EVP_CIPHER_CTX* c = EVP_CIPHER_CTX_new();
  int n = 0;
  EVP_EncryptInit_ex(c, EVP_aes_256_cbc(), nullptr, key, iv);
  EVP_CIPHER_CTX_set_padding(c, 0);
  EVP_EncryptUpdate(c, out.data() + start, &n, plain + start, int(end - start));
  EVP_CIPHER_CTX_free(c);
  if (pgno == 1) std::memcpy(out.data(), salt, 16);
  std::memcpy(out.data() + end, iv, 16);
  std::uint8_t masked[16];
  for (int i = 0; i < 16; ++i) masked[i] = salt[i] ^ 0x3a;
  std::uint8_t macKey[32];
  PKCS5_PBKDF2_HMAC(reinterpret_cast<const char*>(key), 32, masked, 16, 2, EVP_sha512(), 32, macKey);
  std::vector<std::uint8_t> msg(out.begin() + long(start), out.begin() + long(end + 16));
  for (int i = 0; i < 4; ++i) msg.push_back(std::uint8_t(pgno >> (8 * i)));
  unsigned macLen = 0;
  HMAC(EVP_sha512(), macKey, 32, msg.data(), msg.size(), out.data() + end + 16, &macLen);
  return out;
}

inline const std::uint8_t kFixtureKeyBytes[32] = {0,  1,  2,  3,  4,  5,  6,  7,  8,  9,  10,
                                                   11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21,
                                                   22, 23, 24, 25, 26, 27, 28, 29, 30, 31};

}  // namespace vd::test
