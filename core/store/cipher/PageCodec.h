#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace vd {

// Encrypts, authenticates and decrypts single pages of the SQLCipher 4
// default format (raw key): 4096-byte pages whose last 80 bytes hold a
// 16-byte IV and a 64-byte HMAC-SHA512 tag; the body is AES-256-CBC without
// padding. Page 1 starts with the 16-byte database salt in the clear.
//
// One codec keeps its OpenSSL contexts for its whole life, so encoding a page
// allocates nothing. A codec is not thread-safe; use one per file handle.
class PageCodec {
 public:
  static constexpr std::size_t kPageSize = 4096;
  static constexpr std::size_t kReserve = 80;
  static constexpr std::size_t kSaltSize = 16;
  static constexpr std::size_t kKeySize = 32;
  static constexpr std::size_t kIvSize = 16;
  static constexpr std::size_t kTagSize = 64;
  // Where the IV starts; the tag follows it.
  static constexpr std::size_t kIvOffset = kPageSize - kReserve;

  using Key = std::array<std::uint8_t, kKeySize>;
  using Salt = std::array<std::uint8_t, kSaltSize>;

  PageCodec();
  ~PageCodec();
  PageCodec(const PageCodec&) = delete;
  PageCodec& operator=(const PageCodec&) = delete;

  // Sets the AES key and the database salt and derives the HMAC key from
  // them. Cheap when called again with the same values. False when OpenSSL
  // refuses (out of memory).
  bool setKey(const Key& key, const Salt& salt);
  bool hasKey() const { return keyed_; }
  const Salt& salt() const { return salt_; }

  // Encrypts one plaintext page for page number `pgno` (1-based) into `out`
  // with a fresh random IV. `in` must not overlap `out`. The reserved tail of
  // `in` is ignored; on page 1 its first 16 bytes are replaced by the salt.
  bool encrypt(std::uint32_t pgno, const std::uint8_t* in, std::uint8_t* out);

  // Checks the tag of one encrypted page (in constant time) and only then
  // decrypts it into `out` (which may be `in`). On success page 1 starts with
  // the SQLite magic and the reserved tail reads as zeros. False on a bad tag:
  // `out` is then left untouched.
  bool decrypt(std::uint32_t pgno, const std::uint8_t* in, std::uint8_t* out);

  // The HMAC key: PBKDF2-HMAC-SHA512 of the key over the salt with every byte
  // XOR 0x3a, 2 iterations, 32 bytes.
  static bool deriveHmacKey(const Key& key, const Salt& salt, Key& hmacKey);

  // The 16 bytes that start every plaintext SQLite database.
  static const std::uint8_t* sqliteMagic();

 private:
  bool tag(std::uint32_t pgno, const std::uint8_t* body, std::size_t bodySize,
           const std::uint8_t* iv, std::uint8_t* out);
  bool nextIv(std::uint8_t* iv);

  struct Contexts;
  Contexts* ctx_;
  bool keyed_ = false;
  Key key_{};
  Salt salt_{};
  // Random IVs fetched in batches: one RAND_bytes call costs as much as
  // many IVs' worth of bytes. Refilled after a fork, so a child never reuses
  // its parent's IVs.
  static constexpr std::size_t kIvBatch = 64;
  std::array<std::uint8_t, kIvBatch * kIvSize> ivPool_{};
  std::size_t ivTaken_ = kIvBatch;
  long ivPid_ = 0;
};

}  // namespace vd
