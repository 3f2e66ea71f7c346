// Opening the history against a real Secret Service (gnome-keyring in the
// throwaway D-Bus session of scripts/desktop-session.sh): the order of the
// instance lock and the key, and a history whose key is missing. Never run
// against a real desktop's keyring: the tests delete items.
#include <gtest/gtest.h>
#include <libsecret/secret.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/model/HistoryOpening.h"
#include "app/model/InstanceLock.h"
#include "core/model/ClipRecord.h"
#include "platform/KeyVault.h"
#include "platform/x11/SecretServiceStore.h"

using namespace vd;
namespace fs = std::filesystem;

namespace {

const SecretSchema* itemSchema() {
  static const SecretSchema s = {SecretServiceStore::schemaName(),
                                 SECRET_SCHEMA_DONT_MATCH_NAME,
                                 {{"service", SECRET_SCHEMA_ATTRIBUTE_STRING},
                                  {"account", SECRET_SCHEMA_ATTRIBUTE_STRING},
                                  {nullptr, SECRET_SCHEMA_ATTRIBUTE_STRING}}};
  return &s;
}

// How many items the keyring holds under the history key's service and
// account, counted past our own store.
int storedItems() {
  GError* error = nullptr;
  GList* items = secret_password_search_sync(itemSchema(), SECRET_SEARCH_ALL, nullptr, &error, "service",
                                             KeyVault::service, "account", KeyVault::account, nullptr);
  if (error) {
    ADD_FAILURE() << error->message;
    g_error_free(error);
  }
  const int n = int(g_list_length(items));
  g_list_free_full(items, g_object_unref);
  return n;
}

void clearItems() {
  GError* error = nullptr;
  secret_password_clear_sync(itemSchema(), nullptr, &error, "service", KeyVault::service, "account",
                             KeyVault::account, nullptr);
  if (error) {
    ADD_FAILURE() << error->message;
    g_error_free(error);
  }
}

std::string readAll(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

class OpeningKeyring : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!std::getenv("VD_DESKTOP_INNER") || !std::getenv("VD_KEYRING_PASSWORD"))
      GTEST_SKIP() << "run inside scripts/desktop-session.sh";
    clearItems();
    char tmpl[] = "/tmp/vd-opening-XXXXXX";
    dir = ::mkdtemp(tmpl);
  }
  void TearDown() override {
    if (IsSkipped()) return;
    clearItems();
    std::error_code ec;
    fs::remove_all(dir, ec);
  }

  OpenedHistory open() {
    HistoryOpening o;
    o.dataFolder = dir;
    o.fetchKey = [this](bool historyExists) { return KeyVault::key(keyring, {}, historyExists); };
    o.log = [](const std::string&) {};
    o.unixSeconds = [] { return std::int64_t(1'800'000'000); };
    return o.open();
  }

  fs::path dir;
  SecretServiceStore keyring;
};

}  // namespace

// Two first starts at once: the one that finds the data folder locked must
// not reach the keyring, or both would find no key and each make its own,
// and the history would be written under a key the keyring may not keep.
TEST_F(OpeningKeyring, AFirstStartThatFindsTheFolderLockedMakesNoKey) {
  InstanceLock other;  // the first instance, between its lock and its key
  ASSERT_EQ(InstanceLock::acquire(dir / "vandrel.lock", other), InstanceLock::Outcome::acquired);
  auto second = open();
  EXPECT_FALSE(second.store);
  ASSERT_TRUE(second.storeError);
  EXPECT_NE(second.storeError->find("another Vandrel"), std::string::npos) << *second.storeError;
  EXPECT_EQ(storedItems(), 0);

  other = InstanceLock();
  auto first = open();
  ASSERT_TRUE(first.store) << first.storeError.value_or("");
  first.store->insert(ClipRecord{.kind = ClipKind::text, .created = 1, .text = "kept"}, true);
  first.store.reset();
  EXPECT_EQ(storedItems(), 1);
  auto later = open();
  ASSERT_TRUE(later.store) << later.storeError.value_or("");
  EXPECT_EQ(later.store->count(), 1);
  EXPECT_EQ(storedItems(), 1);
}

// The keyring lost the item (another login keyring, an item deleted by
// hand): the history stays as it is and the error names the keyring; once
// the key is back, the history opens whole.
TEST_F(OpeningKeyring, AHistoryWhoseKeyIsMissingIsAnErrorNotAFirstStart) {
  {
    auto h = open();
    ASSERT_TRUE(h.store) << h.storeError.value_or("");
    h.store->insert(ClipRecord{.kind = ClipKind::text, .created = 1, .text = "kept"}, true);
    h.blobs->save(Bytes{1, 2, 3});
  }
  SecretStore::Found found = keyring.find(KeyVault::service, KeyVault::account);
  ASSERT_EQ(found.status, SecretStore::Status::ok);
  const Bytes key = found.data;
  const std::string before = readAll(dir / "history.db");
  clearItems();

  auto h = open();
  EXPECT_FALSE(h.store);
  EXPECT_EQ(h.storeError,
            "Keychain: The keyring holds no history key for the existing history; no new key was made.");
  EXPECT_EQ(storedItems(), 0);
  EXPECT_EQ(readAll(dir / "history.db"), before);
  for (const auto& e : fs::directory_iterator(dir))
    EXPECT_EQ(e.path().filename().string().find("unreadable"), std::string::npos) << e.path();

  ASSERT_EQ(keyring.add(KeyVault::service, KeyVault::account, KeyVault::label, key).status,
            SecretStore::Status::ok);
  auto back = open();
  ASSERT_TRUE(back.store) << back.storeError.value_or("");
  EXPECT_EQ(back.store->count(), 1);
  EXPECT_FALSE(back.blobs->allHashes().empty());
}
