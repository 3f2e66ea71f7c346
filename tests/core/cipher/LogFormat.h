#pragma once

// The WAL and rollback-journal formats read straight from their published
// description, sharing nothing with the VFS, so the two can check each
// other: a WAL is a 32-byte header (magic 0x377f0682 or 0x377f0683, format
// version, page size, checkpoint sequence, two salts, a checksum of the
// first 24 bytes), then frames of a 24-byte header (page number, database
// size after a commit or 0, the two salts, a running checksum of the
// header's first 8 bytes and the page, chained from the previous frame's)
// and the page. The checksum sums 32-bit words in pairs, s0 += x0 + s1,
// s1 += x1 + s0, in big-endian order when the magic's low bit is set, else
// little-endian. A journal record is a page number, the page and a 32-bit
// sum: the header's nonce plus every 200th byte of the page, from byte
// 3896 down to byte 96.

#include <cstdint>
#include <cstring>
#include <optional>
#include <vector>

namespace vd::test {

inline std::uint32_t getBe32(const std::uint8_t* p) {
  return std::uint32_t(p[0]) << 24 | std::uint32_t(p[1]) << 16 | std::uint32_t(p[2]) << 8 | p[3];
}
inline void setBe32(std::uint8_t* p, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = std::uint8_t(v >> (24 - 8 * i));
}

struct WalSum {
  std::uint32_t s0 = 0, s1 = 0;
  bool operator==(const WalSum&) const = default;
};

inline WalSum walSum(bool bigEndian, const std::uint8_t* data, std::size_t n, WalSum in) {
  for (std::size_t i = 0; i + 8 <= n; i += 8) {
    std::uint32_t x[2];
    for (int w = 0; w < 2; ++w) {
      const std::uint8_t* p = data + i + 4 * w;
      x[w] = bigEndian ? getBe32(p)
                       : std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 |
                             std::uint32_t(p[2]) << 16 | std::uint32_t(p[3]) << 24;
    }
    in.s0 += x[0] + in.s1;
    in.s1 += x[1] + in.s0;
  }
  return in;
}

struct WalFrame {
  std::uint32_t pgno = 0;
  std::uint32_t commitSize = 0;
  std::size_t offset = 0;  // of the frame header in the file
  bool currentSalt = false;
  bool chained = false;  // its checksum follows from the previous frame's
  WalSum stored;
};

struct WalFile {
  bool bigEndian = false;
  std::uint32_t salt[2] = {0, 0};
  WalSum headerSum;
  bool headerValid = false;
  std::vector<WalFrame> frames;  // every whole frame in the file
  // Frames 0 .. validFrames-1 form the log SQLite recovers: they chain
  // from the header and carry its salts; the log ends at the last commit
  // frame among them.
  std::size_t validFrames = 0;
  std::size_t committedFrames = 0;
};

inline std::optional<WalFile> parseWal(const std::vector<std::uint8_t>& b) {
  constexpr std::size_t ps = 4096, fs = 24 + ps;
  if (b.size() < 32) return std::nullopt;
  const std::uint32_t magic = getBe32(b.data());
  if ((magic & ~1u) != 0x377f0682u || getBe32(b.data() + 4) != 3007000 ||
      getBe32(b.data() + 8) != ps)
    return std::nullopt;
  WalFile w;
  w.bigEndian = magic & 1;
  w.salt[0] = getBe32(b.data() + 16);
  w.salt[1] = getBe32(b.data() + 20);
  w.headerSum = {getBe32(b.data() + 24), getBe32(b.data() + 28)};
  w.headerValid = walSum(w.bigEndian, b.data(), 24, {}) == w.headerSum;
  WalSum chain = w.headerSum;
  bool inRun = w.headerValid;
  for (std::size_t at = 32; at + fs <= b.size(); at += fs) {
    const std::uint8_t* h = b.data() + at;
    WalFrame f;
    f.offset = at;
    f.pgno = getBe32(h);
    f.commitSize = getBe32(h + 4);
    f.currentSalt = getBe32(h + 8) == w.salt[0] && getBe32(h + 12) == w.salt[1];
    f.stored = {getBe32(h + 16), getBe32(h + 20)};
    const WalSum next = walSum(w.bigEndian, h + 24, ps, walSum(w.bigEndian, h, 8, chain));
    f.chained = f.currentSalt && f.pgno != 0 && next == f.stored;
    if (inRun && f.chained) {
      chain = next;
      ++w.validFrames;
      if (f.commitSize) w.committedFrames = w.validFrames;
    } else {
      inRun = false;
    }
    w.frames.push_back(f);
  }
  return w;
}

inline std::uint32_t journalSum(std::uint32_t nonce, const std::uint8_t* page) {
  for (int i = 4096 - 200; i > 0; i -= 200) nonce += page[i];
  return nonce;
}

}  // namespace vd::test
