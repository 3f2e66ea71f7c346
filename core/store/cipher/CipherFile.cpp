#include "core/store/cipher/CipherFile.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <vector>

#include <openssl/rand.h>

namespace vd {

namespace {

constexpr std::size_t kPage = PageCodec::kPageSize;
constexpr sqlite3_int64 kWalHeader = 32;
constexpr sqlite3_int64 kFrameHeader = 24;
constexpr sqlite3_int64 kFrame = kFrameHeader + sqlite3_int64(kPage);

std::uint32_t be32(const std::uint8_t* p) {
  return std::uint32_t(p[0]) << 24 | std::uint32_t(p[1]) << 16 | std::uint32_t(p[2]) << 8 | p[3];
}

}  // namespace

struct CipherFile::Impl {
  Kind kind;
  std::shared_ptr<CipherKeyState> state;
  PageCodec codec;
  std::uint64_t codecGeneration = ~std::uint64_t(0);
  // Scratch for one page or one frame with its header; allocated once.
  std::vector<std::uint8_t> buf = std::vector<std::uint8_t>(kFrame + 8);
  std::vector<std::uint8_t> plain = std::vector<std::uint8_t>(kPage);

  // WAL: the last frame header written, so a frame's page data that follows
  // it need not read the header back.
  sqlite3_int64 lastHeaderAt = -1;
  std::uint32_t lastHeaderPgno = 0;
  // WAL: where the frames this handle wrote since the log last restarted
  // end; such a frame cannot be a torn write of a crashed writer.
  sqlite3_int64 ownFramesEnd = 0;
  // WAL: page data that arrived in pieces (a write split at a sync point).
  sqlite3_int64 pendingAt = -1;
  std::size_t pendingLo = 0, pendingHi = 0;
  std::vector<std::uint8_t> pending;

  // Journal: the last 4-byte write, which is the page number of a record.
  sqlite3_int64 lastWord4At = -1;
  std::uint32_t lastWord4 = 0;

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
  rc = unkeyedButEncrypted(f) ? refused : passThrough();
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
    rc = f->real->pMethods->xRead(f->real, out, amt, off);
    // SQLite reads the 100-byte header when it opens the file, before any
    // key can arrive; any other read means the database is in use.
    if (!(off == 0 && amt <= 100)) {
      std::lock_guard lock(m.state->mutex);
      m.state->plainIo = true;
    }
    return rc;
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

std::uint32_t walFramePgno(CipherFile* f, sqlite3_int64 frameAt, int& rc) {
  CipherFile::Impl& m = *f->impl;
  rc = SQLITE_OK;
  if (m.lastHeaderAt == frameAt) return m.lastHeaderPgno;
  std::uint8_t h[4];
  rc = f->real->pMethods->xRead(f->real, h, 4, frameAt);
  return rc == SQLITE_OK ? be32(h) : 0;
}

int walWrite(CipherFile* f, const std::uint8_t* in, int amt, sqlite3_int64 off) {
  CipherFile::Impl& m = *f->impl;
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
    if (pos == 0) m.ownFramesEnd = 0;
    const int r = f->real->pMethods->xWrite(f->real, src, int(n), pos);
    if (r != SQLITE_OK) return r;
    pos += n, src += n, left -= n;
  }
  while (left > 0) {
    const sqlite3_int64 frameAt = kWalHeader + (pos - kWalHeader) / kFrame * kFrame;
    const sqlite3_int64 r = pos - frameAt;
    if (r < kFrameHeader) {
      const sqlite3_int64 n = std::min(left, kFrameHeader - r);
      if (r == 0 && n == kFrameHeader) {
        m.lastHeaderAt = frameAt;
        m.lastHeaderPgno = be32(src);
      } else if (m.lastHeaderAt == frameAt) {
        m.lastHeaderAt = -1;
      }
      const int w = f->real->pMethods->xWrite(f->real, src, int(n), pos);
      if (w != SQLITE_OK) return w;
      pos += n, src += n, left -= n;
      continue;
    }
    const std::size_t d = std::size_t(r - kFrameHeader);
    const std::size_t n = std::size_t(std::min<sqlite3_int64>(left, sqlite3_int64(kPage - d)));
    const std::uint8_t* page = src;
    if (d != 0 || n != kPage) {
      // A piece of a frame's page data: collect it until the page is whole.
      if (m.pending.empty()) m.pending.resize(kPage);
      if (m.pendingAt != frameAt) {
        m.pendingAt = frameAt;
        m.pendingLo = m.pendingHi = d;
      }
      if (d + n < m.pendingLo || d > m.pendingHi) {
        sqlite3_log(SQLITE_IOERR_WRITE, "cipher: scattered WAL page write");
        return SQLITE_IOERR_WRITE;
      }
      std::memcpy(m.pending.data() + d, src, n);
      m.pendingLo = std::min(m.pendingLo, d);
      m.pendingHi = std::max(m.pendingHi, d + n);
      pos += sqlite3_int64(n), src += n, left -= sqlite3_int64(n);
      if (m.pendingLo != 0 || m.pendingHi != kPage) continue;
      page = m.pending.data();
      m.pendingAt = -1;
    } else {
      pos += sqlite3_int64(n), src += n, left -= sqlite3_int64(n);
    }
    int pr;
    const std::uint32_t pgno = walFramePgno(f, frameAt, pr);
    if (pr != SQLITE_OK) return pr;
    const int w = writePage(f, pgno, page, frameAt + kFrameHeader);
    if (w != SQLITE_OK) return w;
    m.ownFramesEnd = std::max(m.ownFramesEnd, frameAt + kFrame);
  }
  return SQLITE_OK;
}

int walRead(CipherFile* f, std::uint8_t* out, int amt, sqlite3_int64 off) {
  CipherFile::Impl& m = *f->impl;
  int rc;
  if (!companionReady(f, rc, SQLITE_NOTADB,
                      [&] { return f->real->pMethods->xRead(f->real, out, amt, off); }))
    return rc;
  if (off + amt <= kWalHeader) return f->real->pMethods->xRead(f->real, out, amt, off);
  if (off < kWalHeader) return SQLITE_IOERR_READ;
  const sqlite3_int64 frameAt = kWalHeader + (off - kWalHeader) / kFrame * kFrame;
  const sqlite3_int64 r = off - frameAt;
  if (r + amt <= kFrameHeader) return f->real->pMethods->xRead(f->real, out, amt, off);
  if (r == 0 && amt == kFrame) {
    // A whole frame: recovery, which judges the frame by its own checksum.
    // A frame that fails authentication (a write torn by a crash) is handed
    // over with its page zeroed and its salt spoilt, so it ends the log.
    // Frames this handle wrote itself were whole: for them it is an error.
    const int rr = f->real->pMethods->xRead(f->real, out, amt, off);
    if (rr != SQLITE_OK) return rr;
    const std::uint32_t pgno = be32(out);
    if (pgno == 0 || !m.codec.decrypt(pgno, out + kFrameHeader, out + kFrameHeader)) {
      if (frameAt < m.ownFramesEnd || !keyProven(f)) return authFailure(pgno, "WAL");
      std::memset(out + kFrameHeader, 0, kPage);
      for (int i = 8; i < 12; ++i) out[i] = std::uint8_t(~out[i]);
    }
    return SQLITE_OK;
  }
  if (r == kFrameHeader && amt == int(kPage)) {
    const int rr = f->real->pMethods->xRead(f->real, m.buf.data(), int(kFrame), frameAt);
    const std::uint32_t pgno = be32(m.buf.data());
    if (rr == SQLITE_IOERR_SHORT_READ) return authFailure(pgno, "WAL");
    if (rr != SQLITE_OK) return rr;
    if (pgno == 0 || !m.codec.decrypt(pgno, m.buf.data() + kFrameHeader, out))
      return authFailure(pgno, "WAL");
    return SQLITE_OK;
  }
  sqlite3_log(SQLITE_IOERR_READ, "cipher: unexpected WAL read of %d at %lld", amt, off);
  return SQLITE_IOERR_READ;
}

// ---- rollback journal ----

// A record's page image is the only page-sized run at an offset 4 past a
// multiple of 8: headers sit at sector boundaries.
bool isJournalImage(int amt, sqlite3_int64 off) {
  return amt == int(kPage) && off >= 4 && off % 8 == 4;
}

int journalWrite(CipherFile* f, const std::uint8_t* in, int amt, sqlite3_int64 off) {
  CipherFile::Impl& m = *f->impl;
  int rc;
  if (!companionReady(f, rc, SQLITE_IOERR_WRITE,
                      [&] { return f->real->pMethods->xWrite(f->real, in, amt, off); }))
    return rc;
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
  return writePage(f, pgno, in, off);
}

int journalRead(CipherFile* f, std::uint8_t* out, int amt, sqlite3_int64 off) {
  CipherFile::Impl& m = *f->impl;
  int rc;
  if (!companionReady(f, rc, SQLITE_NOTADB,
                      [&] { return f->real->pMethods->xRead(f->real, out, amt, off); }))
    return rc;
  if (!isJournalImage(amt, off)) return f->real->pMethods->xRead(f->real, out, amt, off);
  const int rr = f->real->pMethods->xRead(f->real, m.buf.data(), amt + 4, off - 4);
  const std::uint32_t pgno = be32(m.buf.data());
  if (rr == SQLITE_IOERR_SHORT_READ) return authFailure(pgno, "journal");
  if (rr != SQLITE_OK) return rr;
  if (pgno == 0 || !m.codec.decrypt(pgno, m.buf.data() + 4, out))
    return authFailure(pgno, "journal");
  return SQLITE_OK;
}

// ---- io methods ----

int xClose(sqlite3_file* file) {
  CipherFile* f = self(file);
  int rc = SQLITE_OK;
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
  f->impl->lastHeaderAt = f->impl->pendingAt = f->impl->lastWord4At = -1;
  f->impl->ownFramesEnd = std::min(f->impl->ownFramesEnd, size);
  return f->real->pMethods->xTruncate(f->real, size);
}

int xSync(sqlite3_file* file, int flags) {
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
  const char* value = args[2];
  const std::optional<PageCodec::Key> key = value ? CipherKeyState::parseRawKey(value) : std::nullopt;
  if (!key) {
    args[0] = sqlite3_mprintf("the key must be 32 bytes given as x'<64 hexadecimal digits>'");
    return SQLITE_ERROR;
  }
  std::lock_guard lock(s.mutex);
  if (s.plainIo) {
    args[0] = sqlite3_mprintf("the key must be set before the database is used");
    return SQLITE_ERROR;
  }
  if (s.keyed && s.keyedIo && s.key != *key) {
    args[0] = sqlite3_mprintf("the key cannot change while the database is open");
    return SQLITE_ERROR;
  }
  s.key = *key;
  s.keyed = true;
  ++s.generation;
  args[0] = sqlite3_mprintf("ok");
  return SQLITE_OK;
}

int xFileControl(sqlite3_file* file, int op, void* arg) {
  CipherFile* f = self(file);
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
