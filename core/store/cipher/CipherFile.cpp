#include "core/store/cipher/CipherFile.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <new>
#include <vector>

#include <openssl/crypto.h>
#include <openssl/rand.h>

#include "core/store/CipherVfs.h"
#include "core/store/cipher/LogChecksums.h"

namespace vd {

namespace {

constexpr std::size_t kPage = PageCodec::kPageSize;
constexpr sqlite3_int64 kWalHeader = 32;
constexpr sqlite3_int64 kFrameHeader = 24;
constexpr sqlite3_int64 kFrame = kFrameHeader + sqlite3_int64(kPage);

using LogChecksums::be32;
using LogChecksums::putBe32;

constexpr std::uint8_t kJournalMagic[8] = {0xd9, 0xd5, 0x05, 0xf9, 0x20, 0xa1, 0x63, 0xd7};

}  // namespace

struct CipherFile::Impl {
  Kind kind;
  std::shared_ptr<CipherKeyState> state;
  PageCodec codec;
  std::uint64_t codecGeneration = ~std::uint64_t(0);
  // Scratch for one page or one frame with its header; allocated once.
  std::vector<std::uint8_t> buf = std::vector<std::uint8_t>(kFrame + 8);
  std::vector<std::uint8_t> plain = std::vector<std::uint8_t>(kPage);

  // ---- WAL ----
  // The byte order of the WAL's checksums, from its header's magic.
  bool walOrderKnown = false;
  bool walBigEndian = false;
  // A frame being written, collected until its page is whole: its header
  // can only be given its checksum once the page is encrypted.
  sqlite3_int64 pendingAt = -1;
  std::size_t pendingLo = 0, pendingHi = 0;
  std::vector<std::uint8_t> pending;
  // Recovery reads the WAL header and then each frame in order; for those
  // frames this is where both chains stand.
  struct Recovery {
    bool on = false;
    bool bigEndian = false;
    std::int64_t next = 0;
    std::uint8_t salt[8] = {};
    std::uint32_t stored[2] = {0, 0};  // the chain on disk
    std::uint32_t plain[2] = {0, 0};   // the chain SQLite computes
  } recovery;
  // SQLite rewrites the checksums of frames written twice in a transaction:
  // it reads the previous frame's checksum, then reads each frame whole and
  // writes its header alone. `rewriteStep` 1: expecting the whole read of
  // frame `rewriteFrame`; 2: expecting its header.
  std::int64_t rewriteFrame = -1;
  int rewriteStep = 0;

  // ---- rollback journal ----
  // The last 4-byte write, which is the page number of a record.
  sqlite3_int64 lastWord4At = -1;
  std::uint32_t lastWord4 = 0;
  // The nonce of each journal header seen, by its offset.
  std::map<sqlite3_int64, std::uint32_t> nonces;
  // The last page image written, with the sum of its stored bytes; its
  // checksum follows it.
  sqlite3_int64 imageWrittenAt = -1;
  std::uint32_t imageWrittenSum = 0;
  // The last page image read, with the checksum SQLite is to find after it.
  sqlite3_int64 imageReadAt = -1;
  std::uint32_t imageReadSum = 0;

  const char* name = nullptr;
  CloseHook onClose = nullptr;

  Impl(Kind k, std::shared_ptr<CipherKeyState> s) : kind(k), state(std::move(s)) {}
};

namespace {

CipherFile* self(sqlite3_file* f) { return reinterpret_cast<CipherFile*>(f); }

// Brings the file's codec up to the shared key and salt. Returns false when
// the database has no key (the file is plain); sets `rc` on failure.
bool syncCodec(CipherFile* f, int& rc) {
  CipherFile::Impl& m = *f->impl;
  CipherKeyState& s = *m.state;
  std::lock_guard lock(s.mutex);
  rc = SQLITE_OK;
  if (!s.keyed) return false;
  if (!s.hasSalt) {
    // The salt lives in the first 16 bytes of the main file; a database that
    // has no file content yet gets a fresh random one.
    sqlite3_file* mf = s.mainFile;
    sqlite3_int64 size = 0;
    if (!mf || mf->pMethods->xFileSize(mf, &size) != SQLITE_OK) {
      rc = SQLITE_IOERR_READ;
      return true;
    }
    if (size == 0) {
      if (RAND_bytes(s.salt.data(), int(s.salt.size())) != 1) {
        rc = SQLITE_IOERR;
        return true;
      }
    } else {
      const int r = mf->pMethods->xRead(mf, s.salt.data(), int(s.salt.size()), 0);
      if (r != SQLITE_OK) {
        rc = r == SQLITE_IOERR_SHORT_READ ? SQLITE_NOTADB : r;
        return true;
      }
    }
    s.hasSalt = true;
    ++s.generation;
  }
  if (m.codecGeneration != s.generation) {
    if (!m.codec.setKey(s.key, s.salt)) {
      rc = SQLITE_NOMEM;
      return true;
    }
    m.codecGeneration = s.generation;
  }
  s.keyedIo = true;
  return true;
}

// Page 1 carries the salt in the clear: a new one on disk (the file was
// created by another connection) becomes the database's salt.
void takeSaltFrom(CipherFile* f, const std::uint8_t* page1) {
  CipherKeyState& s = *f->impl->state;
  std::lock_guard lock(s.mutex);
  if (s.hasSalt && std::memcmp(s.salt.data(), page1, s.salt.size()) == 0) return;
  std::memcpy(s.salt.data(), page1, s.salt.size());
  s.hasSalt = true;
  ++s.generation;
}

bool plainAllowed(CipherFile* f) {
  CipherKeyState& s = *f->impl->state;
  std::lock_guard lock(s.mutex);
  return s.plainAllowed;
}

int refusedWithoutKey(int rc) {
  sqlite3_log(rc, "cipher: a database without a key is only used when plain use is asked for");
  return rc;
}

// Without a key, whether the database is an encrypted one: then its WAL and
// journal must not be touched, or SQLite would find no valid frame or record
// in them and discard them, losing committed data. Never writing plaintext
// into the main file guards it the same way.
bool unkeyedButEncrypted(CipherFile* f) {
  CipherKeyState& s = *f->impl->state;
  std::lock_guard lock(s.mutex);
  if (s.mainLooksEncrypted == 0 && s.mainFile) {
    sqlite3_file* mf = s.mainFile;
    sqlite3_int64 size = 0;
    std::uint8_t head[PageCodec::kSaltSize];
    if (mf->pMethods->xFileSize(mf, &size) == SQLITE_OK && size > 0) {
      const int r = mf->pMethods->xRead(mf, head, sizeof head, 0);
      s.mainLooksEncrypted =
          r == SQLITE_OK && std::memcmp(head, PageCodec::sqliteMagic(), sizeof head) == 0 ? 1 : -1;
    }
  }
  return s.mainLooksEncrypted < 0;
}

// The WAL and the journal follow their database: without a key, those of a
// plain database pass through and those of an encrypted one are refused.
// True when the codec is ready and the caller goes on; otherwise rc is the
// call's result.
template <class PassThrough>
bool companionReady(CipherFile* f, int& rc, int refused, PassThrough passThrough) {
  if (syncCodec(f, rc)) return rc == SQLITE_OK;
  rc = unkeyedButEncrypted(f) || !plainAllowed(f) ? refused : passThrough();
  return false;
}

// Whether the current key opens page 1 of the main file. A WAL frame that
// fails authentication counts as torn only under a key shown to be right;
// under a wrong key every frame fails, and treating them all as torn would
// let SQLite throw the whole log away.
bool keyProven(CipherFile* f) {
  CipherFile::Impl& m = *f->impl;
  CipherKeyState& s = *m.state;
  {
    std::lock_guard lock(s.mutex);
    if (s.provenGeneration == s.generation) return true;
  }
  sqlite3_file* mf = s.mainFile;
  if (!mf || mf->pMethods->xRead(mf, m.plain.data(), int(kPage), 0) != SQLITE_OK) return false;
  int rc;
  if (!syncCodec(f, rc) || rc != SQLITE_OK) return false;
  if (!m.codec.decrypt(1, m.plain.data(), m.plain.data())) return false;
  std::lock_guard lock(s.mutex);
  s.provenGeneration = s.generation;
  return true;
}

void markProven(CipherFile* f) {
  CipherKeyState& s = *f->impl->state;
  std::lock_guard lock(s.mutex);
  s.provenGeneration = s.generation;
}

// A page SQLite hands us for encryption must have the layout the format
// needs: otherwise its last 80 bytes would be lost to the IV and tag, or
// page 1 would not read back as written.
bool writablePage(std::uint32_t pgno, const std::uint8_t* page) {
  static const std::uint8_t zeros[PageCodec::kReserve] = {};
  if (std::memcmp(page + PageCodec::kIvOffset, zeros, PageCodec::kReserve) != 0) {
    sqlite3_log(SQLITE_IOERR_WRITE, "cipher: page %u uses the reserved bytes", pgno);
    return false;
  }
  if (pgno == 1) {
    const unsigned pageSize = unsigned(page[16]) << 8 | unsigned(page[17]) << 16;
    if (std::memcmp(page, PageCodec::sqliteMagic(), PageCodec::kSaltSize) != 0 ||
        pageSize != kPage || page[20] != PageCodec::kReserve) {
      sqlite3_log(SQLITE_IOERR_WRITE,
                  "cipher: refusing a database with page size %u and %u reserved bytes "
                  "(4096 and 80 needed; see CipherVfs::prepareKeyedConnection)",
                  pageSize, unsigned(page[20]));
      return false;
    }
  }
  return true;
}

// Encrypts one page and writes it at `at`.
int writePage(CipherFile* f, std::uint32_t pgno, const std::uint8_t* page, sqlite3_int64 at) {
  CipherFile::Impl& m = *f->impl;
  if (pgno == 0 || !writablePage(pgno, page)) return SQLITE_IOERR_WRITE;
  if (!m.codec.encrypt(pgno, page, m.buf.data())) return SQLITE_IOERR_WRITE;
  return f->real->pMethods->xWrite(f->real, m.buf.data(), int(kPage), at);
}

int authFailure(std::uint32_t pgno, const char* where) {
  sqlite3_log(SQLITE_IOERR_AUTH, "cipher: page %u in the %s fails authentication", pgno, where);
  return SQLITE_IOERR_AUTH;
}

// ---- main database ----

int mainRead(CipherFile* f, std::uint8_t* out, int amt, sqlite3_int64 off) {
  CipherFile::Impl& m = *f->impl;
  int rc;
  if (!syncCodec(f, rc)) {
    // SQLite reads the 100-byte header when it opens the file, before any
    // key can arrive; any other read means the database is in use.
    if (off == 0 && amt <= 100) return f->real->pMethods->xRead(f->real, out, amt, off);
    if (!plainAllowed(f)) return refusedWithoutKey(SQLITE_NOTADB);
    {
      std::lock_guard lock(m.state->mutex);
      m.state->plainIo = true;
    }
    return f->real->pMethods->xRead(f->real, out, amt, off);
  }
  if (rc != SQLITE_OK) return rc;
  sqlite3_int64 fileSize = -1;
  const sqlite3_int64 end = off + amt;
  for (sqlite3_int64 pageAt = off / sqlite3_int64(kPage) * sqlite3_int64(kPage); pageAt < end;
       pageAt += sqlite3_int64(kPage)) {
    const std::uint32_t pgno = std::uint32_t(pageAt / sqlite3_int64(kPage) + 1);
    const sqlite3_int64 from = std::max(off, pageAt);
    const sqlite3_int64 to = std::min(end, pageAt + sqlite3_int64(kPage));
    std::uint8_t* dst = out + (from - off);
    int r = f->real->pMethods->xRead(f->real, m.buf.data(), int(kPage), pageAt);
    if (r == SQLITE_IOERR_SHORT_READ) {
      if (fileSize < 0 && f->real->pMethods->xFileSize(f->real, &fileSize) != SQLITE_OK)
        return SQLITE_IOERR_FSTAT;
      if (fileSize > pageAt) {
        // Part of a page: a truncated or foreign file, never a short page.
        sqlite3_log(SQLITE_IOERR_AUTH, "cipher: page %u is cut short", pgno);
        return pgno == 1 ? SQLITE_NOTADB : SQLITE_IOERR_AUTH;
      }
      std::memset(dst, 0, std::size_t(end - from));
      return SQLITE_IOERR_SHORT_READ;
    }
    if (r != SQLITE_OK) return r;
    if (pgno == 1) {
      takeSaltFrom(f, m.buf.data());
      if (!syncCodec(f, rc)) return SQLITE_IOERR_READ;
      if (rc != SQLITE_OK) return rc;
    }
    const bool whole = from == pageAt && to == pageAt + sqlite3_int64(kPage);
    std::uint8_t* target = whole ? dst : m.plain.data();
    if (!m.codec.decrypt(pgno, m.buf.data(), target)) {
      authFailure(pgno, "database");
      // A first page that does not verify is a wrong key or not our file.
      return pgno == 1 ? SQLITE_NOTADB : SQLITE_IOERR_AUTH;
    }
    if (pgno == 1) {
      const unsigned pageSize = unsigned(target[16]) << 8 | unsigned(target[17]) << 16;
      if (pageSize != kPage || target[20] != PageCodec::kReserve) return SQLITE_NOTADB;
      markProven(f);
    }
    if (!whole) std::memcpy(dst, m.plain.data() + (from - pageAt), std::size_t(to - from));
  }
  return SQLITE_OK;
}

int mainWrite(CipherFile* f, const std::uint8_t* in, int amt, sqlite3_int64 off) {
  CipherFile::Impl& m = *f->impl;
  int rc;
  if (!syncCodec(f, rc)) {
    if (unkeyedButEncrypted(f)) {
      sqlite3_log(SQLITE_IOERR_WRITE, "cipher: refusing to write to an encrypted file without its key");
      return SQLITE_IOERR_WRITE;
    }
    if (!plainAllowed(f)) return refusedWithoutKey(SQLITE_IOERR_WRITE);
    {
      std::lock_guard lock(m.state->mutex);
      m.state->plainIo = true;
    }
    return f->real->pMethods->xWrite(f->real, in, amt, off);
  }
  if (rc != SQLITE_OK) return rc;
  if (off % sqlite3_int64(kPage) != 0 || amt % int(kPage) != 0) {
    sqlite3_log(SQLITE_IOERR_WRITE, "cipher: partial page write at %lld", off);
    return SQLITE_IOERR_WRITE;
  }
  for (int done = 0; done < amt; done += int(kPage)) {
    const sqlite3_int64 at = off + done;
    const int r = writePage(f, std::uint32_t(at / sqlite3_int64(kPage) + 1), in + done, at);
    if (r != SQLITE_OK) return r;
    if (at == 0) markProven(f);
  }
  return SQLITE_OK;
}

// ---- WAL ----
//
// On disk the WAL is SQLCipher's: every frame checksum runs over the frame
// as stored, its page encrypted, chained from the WAL header. SQLite behind
// this VFS chains its checksums over the plaintext it hands us. Writes
// replace SQLite's checksum with the one over the stored bytes; the reads
// that check checksums (recovery, which reads the header and then each frame
// whole and in order) get the chain SQLite expects, for exactly the frames
// whose chain on disk holds. SQLite's own chain never reaches the disk.

std::int64_t frameIndex(sqlite3_int64 frameAt) { return (frameAt - kWalHeader) / kFrame + 1; }
sqlite3_int64 frameOffset(std::int64_t index) { return kWalHeader + (index - 1) * kFrame; }

bool isZero(const std::uint8_t* p, std::size_t n) {
  for (std::size_t i = 0; i < n; ++i)
    if (p[i]) return false;
  return true;
}

// The byte order of the checksums, from the WAL header this handle wrote or
// read, or else from the file.
int walOrder(CipherFile* f, bool& bigEndian) {
  CipherFile::Impl& m = *f->impl;
  if (!m.walOrderKnown) {
    std::uint8_t h[4];
    const int rc = f->real->pMethods->xRead(f->real, h, 4, 0);
    if (rc != SQLITE_OK) return rc;
    m.walBigEndian = be32(h) & 1;
    m.walOrderKnown = true;
  }
  bigEndian = m.walBigEndian;
  return SQLITE_OK;
}

// The checksum frame `index - 1` carries on disk (the WAL header's for the
// first frame): the seed of frame `index`'s. Always read back: another
// connection of the process may have written that frame, or restarted the
// log, since this one last wrote.
int storedSeed(CipherFile* f, std::int64_t index, std::uint32_t seed[2]) {
  std::uint8_t s[8];
  const sqlite3_int64 at = index == 1 ? 24 : frameOffset(index - 1) + 16;
  const int rc = f->real->pMethods->xRead(f->real, s, 8, at);
  if (rc != SQLITE_OK) return rc;
  seed[0] = be32(s);
  seed[1] = be32(s + 4);
  return SQLITE_OK;
}

// Gives the frame in `frame` (header, then its page as stored) the checksum
// over its stored bytes, unless SQLite left it without salt and checksum
// (a frame whose checksums it rewrites before the commit).
int sealFrameHeader(CipherFile* f, std::int64_t index, std::uint8_t* frame) {
  if (!isZero(frame + 8, 16)) {
    bool bigEndian;
    std::uint32_t sum[2];
    int rc = walOrder(f, bigEndian);
    if (rc == SQLITE_OK) rc = storedSeed(f, index, sum);
    if (rc != SQLITE_OK) return rc;
    LogChecksums::walFrame(bigEndian, frame, frame + kFrameHeader, kPage, sum);
    putBe32(frame + 16, sum[0]);
    putBe32(frame + 20, sum[1]);
  }
  return SQLITE_OK;
}

// Writes a frame collected whole (`withHeader`) or only its page (SQLite
// rewriting a page already logged by this transaction).
int writeFrame(CipherFile* f, sqlite3_int64 frameAt, bool withHeader) {
  CipherFile::Impl& m = *f->impl;
  const std::uint8_t* page = m.pending.data() + kFrameHeader;
  std::uint32_t pgno;
  if (withHeader) {
    pgno = be32(m.pending.data());
  } else {
    std::uint8_t h[4];
    const int rc = f->real->pMethods->xRead(f->real, h, 4, frameAt);
    if (rc != SQLITE_OK) return rc;
    pgno = be32(h);
  }
  if (pgno == 0 || !writablePage(pgno, page)) return SQLITE_IOERR_WRITE;
  std::uint8_t* out = m.buf.data();
  if (!m.codec.encrypt(pgno, page, out + kFrameHeader)) return SQLITE_IOERR_WRITE;
  if (!withHeader)
    return f->real->pMethods->xWrite(f->real, out + kFrameHeader, int(kPage), frameAt + kFrameHeader);
  std::memcpy(out, m.pending.data(), kFrameHeader);
  const int rc = sealFrameHeader(f, frameIndex(frameAt), out);
  if (rc != SQLITE_OK) return rc;
  return f->real->pMethods->xWrite(f->real, out, int(kFrame), frameAt);
}

// A header SQLite rewrites alone, over a page this transaction wrote.
int writeHeaderAlone(CipherFile* f, sqlite3_int64 frameAt, const std::uint8_t* header) {
  CipherFile::Impl& m = *f->impl;
  std::uint8_t* frame = m.buf.data();
  const int rr = f->real->pMethods->xRead(f->real, frame + kFrameHeader, int(kPage),
                                          frameAt + kFrameHeader);
  if (rr != SQLITE_OK) return rr == SQLITE_IOERR_SHORT_READ ? SQLITE_IOERR_WRITE : rr;
  std::memcpy(frame, header, kFrameHeader);
  const int rc = sealFrameHeader(f, frameIndex(frameAt), frame);
  if (rc != SQLITE_OK) return rc;
  return f->real->pMethods->xWrite(f->real, frame, int(kFrameHeader), frameAt);
}

void dropPending(CipherFile* f, const char* why) {
  CipherFile::Impl& m = *f->impl;
  if (m.pendingAt >= 0 && m.pendingHi > m.pendingLo)
    sqlite3_log(SQLITE_WARNING, "cipher: WAL frame at %lld left incomplete (%s)", m.pendingAt, why);
  m.pendingAt = -1;
}

int walWrite(CipherFile* f, const std::uint8_t* in, int amt, sqlite3_int64 off) {
  CipherFile::Impl& m = *f->impl;
  const std::int64_t rewriteFrame = m.rewriteStep == 2 ? m.rewriteFrame : -1;
  m.rewriteStep = 0;
  m.recovery.on = false;
  int rc;
  if (!companionReady(f, rc, SQLITE_IOERR_WRITE,
                      [&] { return f->real->pMethods->xWrite(f->real, in, amt, off); }))
    return rc;
  sqlite3_int64 pos = off;
  const std::uint8_t* src = in;
  sqlite3_int64 left = amt;
  if (pos < kWalHeader) {
    const sqlite3_int64 n = std::min(left, kWalHeader - pos);
    if (pos == 0 && n >= 12 && be32(src + 8) != kPage) {
      sqlite3_log(SQLITE_IOERR_WRITE, "cipher: WAL page size %u", be32(src + 8));
      return SQLITE_IOERR_WRITE;
    }
    dropPending(f, "the log restarted");
    m.walOrderKnown = false;
    const int r = f->real->pMethods->xWrite(f->real, src, int(n), pos);
    if (r != SQLITE_OK) return r;
    if (pos == 0 && n == kWalHeader) {
      m.walOrderKnown = true;
      m.walBigEndian = be32(src) & 1;
    }
    pos += n, src += n, left -= n;
  }
  while (left > 0) {
    const sqlite3_int64 frameAt = kWalHeader + (pos - kWalHeader) / kFrame * kFrame;
    const std::size_t r = std::size_t(pos - frameAt);
    const std::size_t n = std::size_t(std::min<sqlite3_int64>(left, kFrame - sqlite3_int64(r)));
    if (r == 0 && n == std::size_t(kFrameHeader) && frameIndex(frameAt) == rewriteFrame) {
      const int w = writeHeaderAlone(f, frameAt, src);
      if (w != SQLITE_OK) return w;
      m.rewriteFrame = rewriteFrame + 1;
      m.rewriteStep = 1;
      pos += sqlite3_int64(n), src += n, left -= sqlite3_int64(n);
      continue;
    }
    // Collect the frame until its page is whole: SQLite writes a header and
    // then its page, either one possibly in two pieces around a sync.
    if (m.pending.empty()) m.pending.resize(kFrame);
    if (m.pendingAt != frameAt) {
      dropPending(f, "another frame was written");
      m.pendingAt = frameAt;
      m.pendingLo = m.pendingHi = r;
    }
    if (r + n < m.pendingLo || r > m.pendingHi) {
      sqlite3_log(SQLITE_IOERR_WRITE, "cipher: scattered WAL frame write");
      return SQLITE_IOERR_WRITE;
    }
    std::memcpy(m.pending.data() + r, src, n);
    m.pendingLo = std::min(m.pendingLo, r);
    m.pendingHi = std::max(m.pendingHi, r + n);
    pos += sqlite3_int64(n), src += n, left -= sqlite3_int64(n);
    if (m.pendingHi != std::size_t(kFrame) || (m.pendingLo != 0 && m.pendingLo != std::size_t(kFrameHeader)))
      continue;
    m.pendingAt = -1;
    const int w = writeFrame(f, frameAt, m.pendingLo == 0);
    if (w != SQLITE_OK) return w;
  }
  return SQLITE_OK;
}

// Recovery's read of a whole frame, or the checksum rewrite's. The page is
// handed over decrypted. In recovery's run of frames the header carries
// SQLite's chain when the chain on disk holds (or, for a log written before
// this VFS kept SQLCipher's chain, when the old chain over plaintext does),
// and spoilt salts otherwise, which end the log there.
int walReadWholeFrame(CipherFile* f, std::uint8_t* out, sqlite3_int64 frameAt) {
  CipherFile::Impl& m = *f->impl;
  CipherFile::Impl::Recovery& rec = m.recovery;
  const int rr = f->real->pMethods->xRead(f->real, out, int(kFrame), frameAt);
  if (rr != SQLITE_OK) return rr;
  const std::int64_t index = frameIndex(frameAt);
  const std::uint32_t pgno = be32(out);
  const bool inRun = rec.on && rec.next == index;
  const bool readable = pgno != 0 && m.codec.decrypt(pgno, out + kFrameHeader, m.plain.data());
  const std::uint32_t stored[2] = {be32(out + 16), be32(out + 20)};
  bool chained = false, chainedOld = false;
  if (inRun && pgno != 0 && std::memcmp(out + 8, rec.salt, 8) == 0) {
    std::uint32_t s[2] = {rec.stored[0], rec.stored[1]};
    LogChecksums::walFrame(rec.bigEndian, out, out + kFrameHeader, kPage, s);
    chained = s[0] == stored[0] && s[1] == stored[1];
    if (!chained && readable) {
      std::uint32_t p[2] = {rec.plain[0], rec.plain[1]};
      LogChecksums::walFrame(rec.bigEndian, out, m.plain.data(), kPage, p);
      chainedOld = p[0] == stored[0] && p[1] == stored[1];
    }
  }
  if (!readable) {
    // A frame written whole that does not verify is a wrong key or damage,
    // never the end of the log; nor is any frame under an unproven key.
    if (chained || !inRun || !keyProven(f)) return authFailure(pgno, "WAL");
    std::memset(out + kFrameHeader, 0, kPage);
  } else {
    std::memcpy(out + kFrameHeader, m.plain.data(), kPage);
  }
  if (!inRun) return SQLITE_OK;
  if (!chained && !chainedOld) {
    for (int i = 8; i < 12; ++i) out[i] = std::uint8_t(~out[i]);
    rec.on = false;
    return SQLITE_OK;
  }
  std::uint32_t p[2] = {rec.plain[0], rec.plain[1]};
  LogChecksums::walFrame(rec.bigEndian, out, out + kFrameHeader, kPage, p);
  putBe32(out + 16, p[0]);
  putBe32(out + 20, p[1]);
  rec.stored[0] = stored[0];
  rec.stored[1] = stored[1];
  rec.plain[0] = p[0];
  rec.plain[1] = p[1];
  ++rec.next;
  return SQLITE_OK;
}

int walRead(CipherFile* f, std::uint8_t* out, int amt, sqlite3_int64 off) {
  CipherFile::Impl& m = *f->impl;
  const int rewriteStep = m.rewriteStep;
  m.rewriteStep = 0;
  int rc;
  if (!companionReady(f, rc, SQLITE_NOTADB,
                      [&] { return f->real->pMethods->xRead(f->real, out, amt, off); }))
    return rc;
  if (off + amt <= kWalHeader) {
    rc = f->real->pMethods->xRead(f->real, out, amt, off);
    if (rc != SQLITE_OK) return rc;
    if (off == 0 && amt == kWalHeader) {
      // Recovery starts here; both chains start from the header's checksum.
      CipherFile::Impl::Recovery& rec = m.recovery;
      rec.on = true;
      rec.bigEndian = be32(out) & 1;
      rec.next = 1;
      std::memcpy(rec.salt, out + 16, 8);
      rec.stored[0] = rec.plain[0] = be32(out + 24);
      rec.stored[1] = rec.plain[1] = be32(out + 28);
      m.walOrderKnown = true;
      m.walBigEndian = rec.bigEndian;
    } else if (off == 24 && amt == 8) {
      m.rewriteFrame = 1;
      m.rewriteStep = 1;
    }
    return SQLITE_OK;
  }
  if (off < kWalHeader) return SQLITE_IOERR_READ;
  const sqlite3_int64 frameAt = kWalHeader + (off - kWalHeader) / kFrame * kFrame;
  const sqlite3_int64 r = off - frameAt;
  if (r + amt <= kFrameHeader) {
    // The previous frame's checksum, read before a checksum rewrite: SQLite
    // only seeds the chain it rewrites with it, and every header it writes
    // gets the chain over the stored bytes.
    if (r == 16 && amt == 8) {
      m.rewriteFrame = frameIndex(frameAt) + 1;
      m.rewriteStep = 1;
    }
    return f->real->pMethods->xRead(f->real, out, amt, off);
  }
  if (r == 0 && amt == kFrame) {
    if (rewriteStep == 1 && m.rewriteFrame == frameIndex(frameAt)) m.rewriteStep = 2;
    return walReadWholeFrame(f, out, frameAt);
  }
  if (r == kFrameHeader && amt <= int(kPage)) {
    // A page, whole or its start: a database read before the key may take
    // a page size smaller than the real one from page 1's encrypted bytes.
    const int rr = f->real->pMethods->xRead(f->real, m.buf.data(), int(kFrame), frameAt);
    const std::uint32_t pgno = be32(m.buf.data());
    if (rr == SQLITE_IOERR_SHORT_READ) return authFailure(pgno, "WAL");
    if (rr != SQLITE_OK) return rr;
    std::uint8_t* target = amt == int(kPage) ? out : m.plain.data();
    if (pgno == 0 || !m.codec.decrypt(pgno, m.buf.data() + kFrameHeader, target))
      return authFailure(pgno, "WAL");
    if (target != out) std::memcpy(out, target, std::size_t(amt));
    return SQLITE_OK;
  }
  sqlite3_log(SQLITE_IOERR_READ, "cipher: unexpected WAL read of %d at %lld", amt, off);
  return SQLITE_IOERR_READ;
}

// ---- rollback journal ----
//
// A record is the page number, the page image and a checksum: the nonce of
// the journal header before it plus every 200th byte of the image. Like the
// WAL's, SQLCipher's checksum runs over the image as stored.

// A record's page image is the only page-sized run at an offset 4 past a
// multiple of 8: headers sit at sector boundaries.
bool isJournalImage(int amt, sqlite3_int64 off) {
  return amt == int(kPage) && off >= 4 && off % 8 == 4;
}

// The nonce of the journal header that the record at `at` follows.
int journalNonce(CipherFile* f, sqlite3_int64 at, std::uint32_t& nonce) {
  CipherFile::Impl& m = *f->impl;
  auto it = m.nonces.upper_bound(at);
  if (it != m.nonces.begin()) {
    nonce = std::prev(it)->second;
    return SQLITE_OK;
  }
  std::uint8_t h[16];
  const int rc = f->real->pMethods->xRead(f->real, h, 16, 0);
  if (rc != SQLITE_OK) return rc;
  if (std::memcmp(h, kJournalMagic, 8) != 0) return SQLITE_IOERR_READ;
  nonce = m.nonces[0] = be32(h + 12);
  return SQLITE_OK;
}

int journalWrite(CipherFile* f, const std::uint8_t* in, int amt, sqlite3_int64 off) {
  CipherFile::Impl& m = *f->impl;
  int rc;
  if (!companionReady(f, rc, SQLITE_IOERR_WRITE,
                      [&] { return f->real->pMethods->xWrite(f->real, in, amt, off); }))
    return rc;
  if (amt >= 28 && off % 8 == 0 && be32(in + 24) == kPage) {
    // A header: its magic may still be zeros (written at the first sync),
    // its nonce is set.
    if (off == 0) m.nonces.clear();
    m.nonces[off] = be32(in + 12);
  }
  if (amt == 4 && m.imageWrittenAt >= 0 && off == m.imageWrittenAt + sqlite3_int64(kPage)) {
    // The record's checksum: over the image as written.
    std::uint32_t nonce;
    rc = journalNonce(f, m.imageWrittenAt, nonce);
    if (rc != SQLITE_OK) return rc;
    std::uint8_t sum[4];
    putBe32(sum, nonce + m.imageWrittenSum);
    m.imageWrittenAt = -1;
    return f->real->pMethods->xWrite(f->real, sum, 4, off);
  }
  if (amt == 4) {
    m.lastWord4At = off;
    m.lastWord4 = be32(in);
  }
  if (!isJournalImage(amt, off)) return f->real->pMethods->xWrite(f->real, in, amt, off);
  std::uint32_t pgno = m.lastWord4;
  if (m.lastWord4At != off - 4) {
    std::uint8_t h[4];
    const int r = f->real->pMethods->xRead(f->real, h, 4, off - 4);
    if (r != SQLITE_OK) return r;
    pgno = be32(h);
  }
  rc = writePage(f, pgno, in, off);
  if (rc != SQLITE_OK) return rc;
  m.imageWrittenAt = off;
  m.imageWrittenSum = LogChecksums::journal(0, m.buf.data(), kPage);
  return SQLITE_OK;
}

int journalRead(CipherFile* f, std::uint8_t* out, int amt, sqlite3_int64 off) {
  CipherFile::Impl& m = *f->impl;
  int rc;
  if (!companionReady(f, rc, SQLITE_NOTADB,
                      [&] { return f->real->pMethods->xRead(f->real, out, amt, off); }))
    return rc;
  if (amt == 4 && m.imageReadAt >= 0 && off == m.imageReadAt + sqlite3_int64(kPage)) {
    // The checksum of the record just read, as SQLite computes it over the
    // image it was handed: right exactly when the stored one is right.
    putBe32(out, m.imageReadSum);
    m.imageReadAt = -1;
    return SQLITE_OK;
  }
  if (!isJournalImage(amt, off)) {
    rc = f->real->pMethods->xRead(f->real, out, amt, off);
    if (rc == SQLITE_OK && amt == 8 && std::memcmp(out, kJournalMagic, 8) == 0) {
      // Playback reads each header's magic, then its fields.
      std::uint8_t h[4];
      if (f->real->pMethods->xRead(f->real, h, 4, off + 12) == SQLITE_OK) m.nonces[off] = be32(h);
    }
    return rc;
  }
  m.imageReadAt = -1;
  std::uint8_t* rec = m.buf.data();  // page number, image, checksum
  const int rr = f->real->pMethods->xRead(f->real, rec, int(kPage) + 8, off - 4);
  const std::uint32_t pgno = be32(rec);
  if (rr != SQLITE_OK && rr != SQLITE_IOERR_SHORT_READ) return rr;
  std::uint32_t nonce = 0;
  if (rr == SQLITE_OK) {
    rc = journalNonce(f, off, nonce);
    if (rc != SQLITE_OK) return rc;
  }
  const std::uint8_t* image = rec + 4;
  const std::uint32_t stored = be32(rec + 4 + kPage);
  const bool sealed = rr == SQLITE_OK && stored == LogChecksums::journal(nonce, image, kPage);
  if (rr == SQLITE_OK && pgno != 0 && m.codec.decrypt(pgno, image, out)) {
    const std::uint32_t sum = LogChecksums::journal(nonce, out, kPage);
    // A journal written before this VFS kept SQLCipher's checksums holds
    // the one over plaintext; it plays back as it did.
    const bool whole = sealed || stored == sum;
    m.imageReadAt = off;
    m.imageReadSum = whole ? sum : sum + 1;
    return SQLITE_OK;
  }
  // A record that was written whole yet does not verify is a wrong key or
  // damage. One cut short or torn by a crash ends playback there, as it
  // does in plain SQLite, once the key has shown itself right on page 1.
  if (sealed || !keyProven(f)) return authFailure(pgno, "journal");
  std::memset(out, 0, kPage);
  if (rr == SQLITE_IOERR_SHORT_READ) return rr;
  m.imageReadAt = off;
  m.imageReadSum = nonce + 1;
  return SQLITE_OK;
}

// ---- io methods ----

int xClose(sqlite3_file* file) {
  CipherFile* f = self(file);
  int rc = SQLITE_OK;
  if (f->impl && f->impl->kind == CipherFile::Kind::wal) dropPending(f, "the log closed");
  if (f->impl && f->impl->kind == CipherFile::Kind::mainDb) {
    {
      std::lock_guard lock(f->impl->state->mutex);
      f->impl->state->mainFile = nullptr;
    }
    if (f->impl->onClose) f->impl->onClose(f->impl->name, f->impl->state.get());
  }
  if (f->real->pMethods) rc = f->real->pMethods->xClose(f->real);
  delete f->impl;
  f->impl = nullptr;
  return rc;
}

int xRead(sqlite3_file* file, void* out, int amt, sqlite3_int64 off) {
  CipherFile* f = self(file);
  auto* o = static_cast<std::uint8_t*>(out);
  switch (f->impl->kind) {
    case CipherFile::Kind::mainDb: return mainRead(f, o, amt, off);
    case CipherFile::Kind::wal: return walRead(f, o, amt, off);
    case CipherFile::Kind::journal: return journalRead(f, o, amt, off);
    case CipherFile::Kind::plain: break;
  }
  return f->real->pMethods->xRead(f->real, out, amt, off);
}

int xWrite(sqlite3_file* file, const void* in, int amt, sqlite3_int64 off) {
  CipherFile* f = self(file);
  auto* i = static_cast<const std::uint8_t*>(in);
  switch (f->impl->kind) {
    case CipherFile::Kind::mainDb: return mainWrite(f, i, amt, off);
    case CipherFile::Kind::wal: return walWrite(f, i, amt, off);
    case CipherFile::Kind::journal: return journalWrite(f, i, amt, off);
    case CipherFile::Kind::plain: break;
  }
  return f->real->pMethods->xWrite(f->real, in, amt, off);
}

int xTruncate(sqlite3_file* file, sqlite3_int64 size) {
  CipherFile* f = self(file);
  CipherFile::Impl& m = *f->impl;
  m.pendingAt = m.lastWord4At = m.imageWrittenAt = m.imageReadAt = -1;
  m.rewriteStep = 0;
  m.recovery.on = false;
  if (size < kWalHeader) m.walOrderKnown = false;
  m.nonces.erase(m.nonces.lower_bound(size), m.nonces.end());
  return f->real->pMethods->xTruncate(f->real, size);
}

int xSync(sqlite3_file* file, int flags) {
  // A frame still being collected may wait across a sync: SQLite splits a
  // write at its sync point only inside the frames that pad a commit.
  self(file)->impl->rewriteStep = 0;
  return self(file)->real->pMethods->xSync(self(file)->real, flags);
}
int xFileSize(sqlite3_file* file, sqlite3_int64* size) {
  return self(file)->real->pMethods->xFileSize(self(file)->real, size);
}
int xLock(sqlite3_file* file, int level) {
  return self(file)->real->pMethods->xLock(self(file)->real, level);
}
int xUnlock(sqlite3_file* file, int level) {
  return self(file)->real->pMethods->xUnlock(self(file)->real, level);
}
int xCheckReservedLock(sqlite3_file* file, int* out) {
  return self(file)->real->pMethods->xCheckReservedLock(self(file)->real, out);
}

int keyPragma(CipherFile* f, char** args) {
  CipherKeyState& s = *f->impl->state;
  char* value = args[2];
  PageCodec::Key key;
  const bool parsed = value && CipherKeyState::parseRawKey(value, key);
  // SQLite frees the pragma's value without wiping it.
  if (value) OPENSSL_cleanse(value, std::strlen(value));
  if (!parsed) {
    args[0] = sqlite3_mprintf("the key must be 32 bytes given as x'<64 hexadecimal digits>'");
    return SQLITE_ERROR;
  }
  const char* refused;
  {
    std::lock_guard lock(s.mutex);
    refused = s.takeKey(key);
  }
  OPENSSL_cleanse(key.data(), key.size());
  args[0] = sqlite3_mprintf("%s", refused ? refused : "ok");
  return refused ? SQLITE_ERROR : SQLITE_OK;
}

int keyControl(CipherFile* f, const CipherVfs::KeyArg* arg) {
  if (!arg || !arg->bytes || arg->size != PageCodec::kKeySize) return SQLITE_MISUSE;
  CipherKeyState& s = *f->impl->state;
  PageCodec::Key key;
  std::memcpy(key.data(), arg->bytes, key.size());
  const char* refused;
  {
    std::lock_guard lock(s.mutex);
    refused = s.takeKey(key);
  }
  OPENSSL_cleanse(key.data(), key.size());
  if (refused) sqlite3_log(SQLITE_ERROR, "cipher: %s", refused);
  return refused ? SQLITE_ERROR : SQLITE_OK;
}

int plainControl(CipherFile* f) {
  CipherKeyState& s = *f->impl->state;
  std::lock_guard lock(s.mutex);
  if (s.keyed) return SQLITE_MISUSE;
  s.plainAllowed = true;
  return SQLITE_OK;
}

int xFileControl(sqlite3_file* file, int op, void* arg) {
  CipherFile* f = self(file);
  if (f->impl->kind == CipherFile::Kind::mainDb) {
    if (op == CipherVfs::kKeyFileControl)
      return keyControl(f, static_cast<const CipherVfs::KeyArg*>(arg));
    if (op == CipherVfs::kPlainFileControl) return plainControl(f);
  }
  if (op == SQLITE_FCNTL_PRAGMA && f->impl->kind == CipherFile::Kind::mainDb) {
    char** args = static_cast<char**>(arg);
    if (sqlite3_stricmp(args[1], "key") == 0) return keyPragma(f, args);
    // Other key and cipher settings would be silently ignored by SQLite as
    // unknown pragmas; this layer only knows the defaults and a raw key.
    if (sqlite3_stricmp(args[1], "rekey") == 0 || sqlite3_stricmp(args[1], "hexkey") == 0 ||
        sqlite3_stricmp(args[1], "hexrekey") == 0 || sqlite3_strnicmp(args[1], "cipher", 6) == 0) {
      args[0] = sqlite3_mprintf("%s is not supported; the database uses the SQLCipher 4 "
                                "defaults with a raw key (PRAGMA key)", args[1]);
      return SQLITE_ERROR;
    }
  }
  return f->real->pMethods->xFileControl(f->real, op, arg);
}

int xSectorSize(sqlite3_file* file) {
  return self(file)->real->pMethods->xSectorSize(self(file)->real);
}
int xDeviceCharacteristics(sqlite3_file* file) {
  return self(file)->real->pMethods->xDeviceCharacteristics(self(file)->real);
}
int xShmMap(sqlite3_file* file, int region, int size, int extend, void volatile** out) {
  return self(file)->real->pMethods->xShmMap(self(file)->real, region, size, extend, out);
}
int xShmLock(sqlite3_file* file, int offset, int n, int flags) {
  return self(file)->real->pMethods->xShmLock(self(file)->real, offset, n, flags);
}
void xShmBarrier(sqlite3_file* file) { self(file)->real->pMethods->xShmBarrier(self(file)->real); }
int xShmUnmap(sqlite3_file* file, int deleteFlag) {
  return self(file)->real->pMethods->xShmUnmap(self(file)->real, deleteFlag);
}

// Version 2: no xFetch, so SQLite never maps the file and always reads
// through us.
const sqlite3_io_methods kMethods = {
    2,          xClose,      xRead,   xWrite,    xTruncate,   xSync,
    xFileSize,  xLock,       xUnlock, xCheckReservedLock,     xFileControl,
    xSectorSize, xDeviceCharacteristics, xShmMap, xShmLock, xShmBarrier,
    xShmUnmap,  nullptr,     nullptr};

}  // namespace

const sqlite3_io_methods* CipherFile::methods() { return &kMethods; }

bool CipherFile::isKeyedMainDb(sqlite3_file* file) {
  if (!file || file->pMethods != &kMethods) return false;
  CipherFile* f = self(file);
  if (f->impl->kind != Kind::mainDb) return false;
  std::lock_guard lock(f->impl->state->mutex);
  return f->impl->state->keyed;
}

int CipherFile::open(sqlite3_vfs* lower, const char* name, sqlite3_file* file, int flags,
                     int* outFlags, Kind kind, std::shared_ptr<CipherKeyState> state,
                     CloseHook onClose) {
  CipherFile* f = self(file);
  f->base.pMethods = nullptr;
  f->real = reinterpret_cast<sqlite3_file*>(f + 1);
  f->impl = nullptr;
  int rc = lower->xOpen(lower, name, f->real, flags, outFlags);
  if (rc != SQLITE_OK) {
    if (f->real->pMethods) f->real->pMethods->xClose(f->real);
    return rc;
  }
  f->impl = new (std::nothrow) Impl(kind, std::move(state));
  if (!f->impl) {
    f->real->pMethods->xClose(f->real);
    return SQLITE_NOMEM;
  }
  f->impl->name = name;
  f->impl->onClose = onClose;
  if (kind == Kind::mainDb) {
    std::lock_guard lock(f->impl->state->mutex);
    f->impl->state->mainFile = f->real;
  }
  f->base.pMethods = &kMethods;
  return SQLITE_OK;
}

}  // namespace vd
