#pragma once

#include <cstddef>
#include <cstdint>

// The checksums SQLite keeps in its logs. SQLCipher computes both over the
// page images as they are stored (encrypted); SQLite behind a VFS computes
// them over what it hands the VFS (plaintext), so the VFS translates.
namespace vd::LogChecksums {

inline std::uint32_t be32(const std::uint8_t* p) {
  return std::uint32_t(p[0]) << 24 | std::uint32_t(p[1]) << 16 | std::uint32_t(p[2]) << 8 | p[3];
}

inline void putBe32(std::uint8_t* p, std::uint32_t v) {
  p[0] = std::uint8_t(v >> 24);
  p[1] = std::uint8_t(v >> 16);
  p[2] = std::uint8_t(v >> 8);
  p[3] = std::uint8_t(v);
}

// The WAL's running checksum: over 32-bit words taken in pairs, in the byte
// order the WAL header's magic names (its low bit set: big-endian). `n` is
// a multiple of 8; `s` carries the chain from one call to the next.
inline void wal(bool bigEndian, const std::uint8_t* data, std::size_t n, std::uint32_t s[2]) {
  std::uint32_t s1 = s[0], s2 = s[1];
  for (std::size_t i = 0; i < n; i += 8) {
    const std::uint8_t* p = data + i;
    std::uint32_t x0, x1;
    if (bigEndian) {
      x0 = be32(p);
      x1 = be32(p + 4);
    } else {
      x0 = std::uint32_t(p[3]) << 24 | std::uint32_t(p[2]) << 16 | std::uint32_t(p[1]) << 8 | p[0];
      x1 = std::uint32_t(p[7]) << 24 | std::uint32_t(p[6]) << 16 | std::uint32_t(p[5]) << 8 | p[4];
    }
    s1 += x0 + s2;
    s2 += x1 + s1;
  }
  s[0] = s1;
  s[1] = s2;
}

// A frame's checksum: its header's first 8 bytes, then its page, chained
// from the previous frame's (or the WAL header's) checksum.
inline void walFrame(bool bigEndian, const std::uint8_t* header8, const std::uint8_t* page,
                     std::size_t pageSize, std::uint32_t s[2]) {
  wal(bigEndian, header8, 8, s);
  wal(bigEndian, page, pageSize, s);
}

// A rollback-journal record's checksum: the header's nonce plus every 200th
// byte of the page image, counted back from 200 before its end.
inline std::uint32_t journal(std::uint32_t nonce, const std::uint8_t* page, std::size_t pageSize) {
  std::uint32_t sum = nonce;
  for (std::size_t i = pageSize - 200; i > 0 && i < pageSize; i -= 200) sum += page[i];
  return sum;
}

}  // namespace vd::LogChecksums
