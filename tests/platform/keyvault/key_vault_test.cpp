#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "core/crypto/Hashing.h"
#include "core/store/BlobStore.h"
#include "core/util/Log.h"
#include "platform/KeyVault.h"
#include "platform/fake/FakeSecretStore.h"
#include "support/FaultyFileSystem.h"
#include "support/TempDir.h"

using namespace vd;
using Status = SecretStore::Status;
using Kind = KeyVaultError::Kind;

namespace {

KeyVaultError keyFailure(SecretStore& store, const KeyVault::RandomSource& random = {}) {
  try {
    KeyVault::key(store, random);
  } catch (const KeyVaultError& e) {
    return e;
  }
  ADD_FAILURE() << "KeyVault::key succeeded";
  return KeyVaultError(Kind::keyring, "");
}

std::optional<Bytes> storedKey(const FakeSecretStore& store) {
  return store.item(KeyVault::service, KeyVault::account);
}

}  // namespace

TEST(KeyVault, FirstRunMakesOneKeyAndLaterRunsReturnIt) {
  FakeSecretStore store;
  const Bytes key = KeyVault::key(store);
  EXPECT_EQ(key.size(), 32u);
  EXPECT_EQ(storedKey(store), key);
  EXPECT_EQ(KeyVault::key(store), key);
  EXPECT_EQ(store.addCalls(), 1);
  EXPECT_EQ(store.itemCount(), 1u);

  FakeSecretStore other;
  EXPECT_NE(KeyVault::key(other), key) << "keys are random, not built in";
}

TEST(KeyVault, AnExisting32ByteItemIsReturnedAsItIs) {
  FakeSecretStore store;
  const Bytes key(32, 0xab);
  store.put(KeyVault::service, KeyVault::account, key);
  EXPECT_EQ(KeyVault::key(store), key);
  EXPECT_EQ(store.addCalls(), 0);
}

// Only a definite "no such item" may make a key: every other answer from
// the keyring stops here, adds nothing and leaves any stored key alone.
TEST(KeyVault, AFailedLookupNeverMakesANewKey) {
  struct Case {
    Status status;
    Kind kind;
    const char* words;
  } cases[] = {
      {Status::locked, Kind::locked, "locked"},
      {Status::unavailable, Kind::unavailable, "No keyring service"},
      {Status::failed, Kind::keyring, "could not be used"},
      {Status::duplicate, Kind::keyring, "already holds"},
  };
  for (const auto& c : cases) {
    FakeSecretStore store;
    const Bytes key(32, 0x11);
    store.put(KeyVault::service, KeyVault::account, key);
    store.failFind(c.status, "D-Bus said no");
    KeyVaultError e = keyFailure(store);
    EXPECT_EQ(e.kind(), c.kind);
    EXPECT_NE(std::string(e.what()).find(c.words), std::string::npos) << e.what();
    EXPECT_NE(std::string(e.what()).find("D-Bus said no"), std::string::npos) << "the cause is named";
    EXPECT_EQ(store.addCalls(), 0);
    EXPECT_EQ(storedKey(store), key);
  }
}

TEST(KeyVault, AnItemOfTheWrongSizeIsAnErrorAndStaysUntouched) {
  for (std::size_t size : {0u, 16u, 31u, 33u, 64u}) {
    FakeSecretStore store;
    const Bytes item(size, 0x22);
    store.put(KeyVault::service, KeyVault::account, item);
    KeyVaultError e = keyFailure(store);
    EXPECT_EQ(e.kind(), Kind::wrongSize);
    EXPECT_NE(std::string(e.what()).find("wrong size (" + std::to_string(size) + " bytes"), std::string::npos)
        << e.what();
    EXPECT_EQ(store.addCalls(), 0);
    EXPECT_EQ(storedKey(store), item);
  }
}

// With a history on disk a missing item is never a first run: a new key
// could not open that history.
TEST(KeyVault, NoItemWhileAHistoryExistsMakesNoKey) {
  FakeSecretStore store;
  bool drew = false;
  KeyVault::RandomSource random = [&](unsigned char* out, std::size_t n) {
    drew = true;
    std::fill(out, out + n, 0x42);
    return true;
  };
  KeyVaultError e(Kind::keyring, "");
  try {
    KeyVault::key(store, random, true);
    ADD_FAILURE() << "KeyVault::key succeeded";
  } catch (const KeyVaultError& caught) {
    e = caught;
  }
  EXPECT_EQ(e.kind(), Kind::missing);
  EXPECT_EQ(std::string(e.what()), "The keyring holds no history key for the existing history; no new key was made.");
  EXPECT_FALSE(drew);
  EXPECT_EQ(store.addCalls(), 0);
  EXPECT_EQ(store.itemCount(), 0u);

  const Bytes key(32, 0x17);
  store.put(KeyVault::service, KeyVault::account, key);
  EXPECT_EQ(KeyVault::key(store, random, true), key) << "a stored key is fetched as always";
}

TEST(KeyVault, AFailingRandomSourceIsCode1AndStoresNothing) {
  FakeSecretStore store;
  KeyVaultError e = keyFailure(store, [](unsigned char*, std::size_t) { return false; });
  EXPECT_EQ(e.kind(), Kind::random);
  EXPECT_EQ(e.code(), 1);
  EXPECT_EQ(store.addCalls(), 0);
  EXPECT_EQ(store.itemCount(), 0u);
}

TEST(KeyVault, AFailedAddReturnsNoKey) {
  for (Status status : {Status::duplicate, Status::locked, Status::unavailable, Status::failed}) {
    FakeSecretStore store;
    store.failAdd(status, "refused");
    EXPECT_NE(keyFailure(store).what(), std::string());
    EXPECT_EQ(store.itemCount(), 0u);
  }
}

// Start-up logs "Keychain: " and the error's sentence, and blob failures
// reach the log the same way; none of it may carry a key or a payload.
TEST(KeyVault, TheLogOfASessionHoldsNoKeyOrPayload) {
  test::TempDir tmp;
  const Bytes key(32, 0x5c);
  const Bytes wrong(16, 0x6d);
  const std::string payload = "my bank password is hunter2";
  {
    Log log(tmp / Log::fileName);
    log.info("launch");
    for (Status s : {Status::locked, Status::unavailable, Status::failed}) {
      FakeSecretStore store;
      store.put(KeyVault::service, KeyVault::account, key);
      store.failFind(s);
      log.info(std::string("Keychain: ") + keyFailure(store).what());
    }
    FakeSecretStore odd;
    odd.put(KeyVault::service, KeyVault::account, wrong);
    log.info(std::string("Keychain: ") + keyFailure(odd).what());

    auto fs = std::make_shared<test::FaultyFileSystem>();
    fs->failAt(test::FaultyFileSystem::Step::write, ENOSPC);
    BlobStore blobs(tmp / "blobs", key, fs);
    try {
      blobs.save(bytesOf(payload));
    } catch (const BlobStoreError& e) {
      log.info(std::string("blob save failed: ") + e.what());
    }
    log.info("quit");
  }
  std::ifstream in(tmp / Log::fileName, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  const std::string text = s.str();
  EXPECT_NE(text.find("locked"), std::string::npos) << text;
  const std::string secrets[] = {std::string(viewOf(key)), std::string(viewOf(wrong)),
                                 Hashing::hex(key.data(), key.size()), Hashing::hex(wrong.data(), wrong.size()),
                                 payload, "hunter2"};
  for (const auto& secret : secrets) EXPECT_EQ(text.find(secret), std::string::npos) << "found in log: " << secret;
}
