#include <malloc.h>
#include <string.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <new>

#include <openssl/crypto.h>

#include "CipherTestSupport.h"
#include "core/store/ClipStore.h"

// Every heap block this program frees is looked at, while a test watches,
// for the history key in any form: SQLite's heap, OpenSSL's and the C++
// one. The hooks go in before main, as SQLite and OpenSSL require.

namespace {

const std::uint8_t kKey[32] = {0xa7, 0x3c, 0x91, 0x5e, 0x08, 0xd4, 0x6b, 0xf2, 0x17, 0xc9, 0x40,
                               0xbe, 0x25, 0x8a, 0x73, 0xe1, 0x5f, 0x02, 0x9d, 0xc6, 0x34, 0x7b,
                               0xe8, 0x11, 0xaf, 0x56, 0x2d, 0x90, 0xcb, 0x68, 0x0e, 0xf7};

std::atomic<bool> watching{false};
std::atomic<int> found{0};
char foundWhere[8][48];

char hexLower[65], hexUpper[65];

const bool kHex = [] {
  for (int i = 0; i < 32; ++i) {
    std::snprintf(hexLower + 2 * i, 3, "%02x", kKey[i]);
    std::snprintf(hexUpper + 2 * i, 3, "%02X", kKey[i]);
  }
  return true;
}();

// Either half of the key, raw or in hexadecimal.
bool holdsKey(const void* p, std::size_t n) {
  for (const void* part : {static_cast<const void*>(kKey), static_cast<const void*>(kKey + 16)})
    if (memmem(p, n, part, 16)) return true;
  for (const char* hex : {hexLower, hexUpper})
    if (memmem(p, n, hex, 32) || memmem(p, n, hex + 32, 32)) return true;
  return false;
}

void inspect(const void* p, std::size_t n, const char* heap) {
  if (!p || !watching.load(std::memory_order_relaxed)) return;
  if (!holdsKey(p, n)) return;
  const int i = found.fetch_add(1);
  if (i < 8) std::snprintf(foundWhere[i], sizeof foundWhere[i], "%s block of %zu bytes", heap, n);
}

sqlite3_mem_methods sqliteHeap;
int sqliteSize(void* p) { return sqliteHeap.xSize(p); }
void sqliteFree(void* p) {
  if (p) inspect(p, std::size_t(sqliteHeap.xSize(p)), "SQLite");
  sqliteHeap.xFree(p);
}
void* sqliteRealloc(void* p, int n) {
  if (p) inspect(p, std::size_t(sqliteHeap.xSize(p)), "SQLite (realloc)");
  return sqliteHeap.xRealloc(p, n);
}

void* cryptoMalloc(std::size_t n, const char*, int) { return std::malloc(n); }
void* cryptoRealloc(void* p, std::size_t n, const char*, int) {
  if (p) inspect(p, malloc_usable_size(p), "OpenSSL (realloc)");
  return std::realloc(p, n);
}
void cryptoFree(void* p, const char*, int) {
  if (p) inspect(p, malloc_usable_size(p), "OpenSSL");
  std::free(p);
}

bool sqliteHooked = false;
bool cryptoHooked = false;

const bool kHooks = [] {
  sqlite3_mem_methods m;
  if (sqlite3_config(SQLITE_CONFIG_GETMALLOC, &sqliteHeap) == SQLITE_OK) {
    m = sqliteHeap;
    m.xFree = sqliteFree;
    m.xRealloc = sqliteRealloc;
    m.xSize = sqliteSize;
    sqliteHooked = sqlite3_config(SQLITE_CONFIG_MALLOC, &m) == SQLITE_OK;
  }
  cryptoHooked = CRYPTO_set_mem_functions(cryptoMalloc, cryptoRealloc, cryptoFree) == 1;
  return true;
}();

}  // namespace

void* operator new(std::size_t n) {
  if (void* p = std::malloc(n ? n : 1)) return p;
  throw std::bad_alloc();
}
void* operator new[](std::size_t n) { return operator new(n); }
void operator delete(void* p) noexcept {
  if (p) inspect(p, malloc_usable_size(p), "C++");
  std::free(p);
}
void operator delete[](void* p) noexcept { operator delete(p); }
void operator delete(void* p, std::size_t) noexcept { operator delete(p); }
void operator delete[](void* p, std::size_t) noexcept { operator delete(p); }

namespace vd::test {
namespace {

namespace fs = std::filesystem;

std::string findings() {
  std::string out;
  for (int i = 0; i < std::min(found.load(), 8); ++i) out += std::string(foundWhere[i]) + "; ";
  return out;
}

TEST(CipherKeys, NoFreedHeapBlockHoldsTheHistoryKey) {
  ASSERT_TRUE(kHooks && sqliteHooked) << "SQLite was set up before the hooks";
  ASSERT_TRUE(cryptoHooked) << "OpenSSL allocated before the hooks";
  ASSERT_TRUE(kHex);
  // The hooks see a key freed on each heap.
  found = 0;
  watching = true;
  delete new std::string(hexLower);
  sqlite3_free(sqlite3_mprintf("%s", hexUpper));
  OPENSSL_free(OPENSSL_memdup(kKey, 32));
  watching = false;
  ASSERT_EQ(found.load(), 3) << findings();

  TempDir dir;
  const std::string path = (dir / "history.db").string();
  const Bytes key(kKey, kKey + 32);
  found = 0;
  watching = true;
  {
    ClipStore store(path, key, ClipStore::Tokenizer::trigram);
    ClipRecord r;
    r.kind = ClipKind::text;
    r.created = 1;
    r.text = "kept under the key";
    store.insert(r, true);
    EXPECT_EQ(store.search("under the", {}, 10).size(), 1u);
  }
  {
    ClipStore again(path, key, ClipStore::Tokenizer::trigram);
    EXPECT_EQ(again.count(), 1);
  }
  watching = false;
  EXPECT_EQ(found.load(), 0) << findings();
}

TEST(CipherKeys, TheKeyFileControlTakesOneRawKeyBeforeUse) {
  TempDir dir;
  const Bytes key(kKey, kKey + 32), other(32, 0x11);
  Db db(dir / "history.db", nullptr);
  EXPECT_EQ(CipherVfs::key(db.db, key.data(), 31), SQLITE_MISUSE);
  EXPECT_EQ(CipherVfs::key(db.db, nullptr, 32), SQLITE_MISUSE);
  ASSERT_EQ(CipherVfs::key(db.db, key.data(), key.size()), SQLITE_OK);
  ASSERT_EQ(CipherVfs::prepareKeyedConnection(db.db), SQLITE_OK);
  ASSERT_EQ(db.exec(kSettings), SQLITE_OK);
  ASSERT_EQ(db.exec("CREATE TABLE t(x); INSERT INTO t VALUES (1)"), SQLITE_OK);
  // Once pages went through under it, the key cannot change.
  EXPECT_EQ(CipherVfs::key(db.db, other.data(), other.size()), SQLITE_ERROR);
  EXPECT_EQ(CipherVfs::key(db.db, key.data(), key.size()), SQLITE_OK);
  db.close();
  // The file control and the pragma are the same key.
  const std::string pragma = "PRAGMA key = \"x'" + std::string(hexLower) + "'\";";
  Db again(dir / "history.db", pragma.c_str());
  ASSERT_EQ(again.keyRc, SQLITE_OK);
  EXPECT_EQ(again.query("SELECT x FROM t"), "1");
  // Not a connection of this VFS.
  sqlite3* plain = nullptr;
  ASSERT_EQ(sqlite3_open((dir / "plain.db").c_str(), &plain), SQLITE_OK);
  EXPECT_EQ(CipherVfs::key(plain, key.data(), key.size()), SQLITE_MISUSE);
  sqlite3_close(plain);
}

}  // namespace
}  // namespace vd::test
