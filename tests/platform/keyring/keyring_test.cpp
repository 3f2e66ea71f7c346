// The history key against a real Secret Service: gnome-keyring in the
// throwaway D-Bus session of scripts/desktop-session.sh. Never run against a
// real desktop's keyring: the tests delete and lock items.
#include <gtest/gtest.h>
#include <libsecret/secret.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "core/crypto/Hashing.h"
#include "platform/KeyVault.h"
#include "platform/x11/SecretServiceStore.h"
#include "support/SessionKeyring.h"

using namespace vd;
using Kind = KeyVaultError::Kind;

namespace {

const SecretSchema* itemSchema() {
  static const SecretSchema s = {SecretServiceStore::schemaName(),
                                 SECRET_SCHEMA_DONT_MATCH_NAME,
                                 {{"service", SECRET_SCHEMA_ATTRIBUTE_STRING},
                                  {"account", SECRET_SCHEMA_ATTRIBUTE_STRING},
                                  {nullptr, SECRET_SCHEMA_ATTRIBUTE_STRING}}};
  return &s;
}

GHashTable* keyAttributes() {
  GHashTable* h = g_hash_table_new_full(g_str_hash, g_str_equal, g_free, g_free);
  g_hash_table_insert(h, g_strdup("service"), g_strdup(KeyVault::service));
  g_hash_table_insert(h, g_strdup("account"), g_strdup(KeyVault::account));
  return h;
}

SecretService* openService() {
  GError* error = nullptr;
  auto* s = static_cast<SecretService*>(secret_service_open_sync(
      SECRET_TYPE_SERVICE, nullptr,
      static_cast<SecretServiceFlags>(SECRET_SERVICE_OPEN_SESSION | SECRET_SERVICE_LOAD_COLLECTIONS), nullptr,
      &error));
  if (error) {
    ADD_FAILURE() << "Secret Service: " << error->message;
    g_error_free(error);
  }
  return s;
}

// The data of every item under the history key's service and account, read
// past our own store. Fails the test if the keyring is locked.
std::vector<Bytes> storedItems() {
  std::vector<Bytes> out;
  SecretService* service = openService();
  if (!service) return out;
  GHashTable* attrs = keyAttributes();
  GError* error = nullptr;
  GList* items = secret_service_search_sync(
      service, itemSchema(), attrs,
      static_cast<SecretSearchFlags>(SECRET_SEARCH_ALL | SECRET_SEARCH_LOAD_SECRETS), nullptr, &error);
  if (error) {
    ADD_FAILURE() << error->message;
    g_error_free(error);
  }
  for (GList* l = items; l; l = l->next) {
    auto* item = static_cast<SecretItem*>(l->data);
    EXPECT_FALSE(secret_item_get_locked(item));
    if (SecretValue* v = secret_item_get_secret(item)) {
      gsize n = 0;
      const gchar* d = secret_value_get(v, &n);
      out.emplace_back(reinterpret_cast<const std::uint8_t*>(d), reinterpret_cast<const std::uint8_t*>(d) + n);
      secret_value_unref(v);
    }
  }
  g_list_free_full(items, g_object_unref);
  g_hash_table_unref(attrs);
  g_object_unref(service);
  return out;
}

void clearItems() {
  GHashTable* attrs = keyAttributes();
  GError* error = nullptr;
  secret_password_clearv_sync(itemSchema(), attrs, nullptr, &error);
  if (error) {
    ADD_FAILURE() << error->message;
    g_error_free(error);
  }
  g_hash_table_unref(attrs);
}

using test::SessionKeyring::lockDefaultCollection;
using test::SessionKeyring::unlockDefaultCollection;

// Runs this program again as a second process that only fetches the key and
// prints its digest (never the key) or its error; `prefix` (variables or a
// wrapping command) goes before it.
std::string runProbe(const std::string& prefix = "") {
  std::array<char, 4096> self{};
  ssize_t n = ::readlink("/proc/self/exe", self.data(), self.size() - 1);
  if (n <= 0) return "no self";
  std::string command = prefix + " '" + std::string(self.data(), n) + "' --key-probe 2>/dev/null";
  std::FILE* p = ::popen(command.c_str(), "r");
  if (!p) return "no popen";
  std::string out;
  char buf[512];
  while (std::size_t got = std::fread(buf, 1, sizeof buf, p)) out.append(buf, got);
  ::pclose(p);
  return out;
}

int keyProbe() {
  try {
    SecretServiceStore store;
    Bytes key = KeyVault::key(store);
    std::printf("digest %s\n", Hashing::sha256Hex(key).c_str());
    return 0;
  } catch (const KeyVaultError& e) {
    std::printf("error %d %s\n", static_cast<int>(e.kind()), e.what());
    return 1;
  }
}

KeyVaultError keyFailure(SecretStore& store) {
  try {
    KeyVault::key(store);
  } catch (const KeyVaultError& e) {
    return e;
  }
  ADD_FAILURE() << "KeyVault::key succeeded";
  return KeyVaultError(Kind::keyring, "");
}

class Keyring : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!std::getenv("VD_DESKTOP_INNER") || !std::getenv("VD_KEYRING_PASSWORD"))
      GTEST_SKIP() << "run inside scripts/desktop-session.sh";
    clearItems();
  }
  void TearDown() override {
    if (locked_) unlockDefaultCollection();
    if (!IsSkipped()) clearItems();
  }
  void lock() {
    lockDefaultCollection();
    locked_ = true;
  }
  void unlock() {
    unlockDefaultCollection();
    locked_ = false;
  }

  SecretServiceStore store;

 private:
  bool locked_ = false;
};

}  // namespace

TEST_F(Keyring, FirstRunMakesTheKeyAndEveryLaterRunGetsItBack) {
  const Bytes key = KeyVault::key(store);
  ASSERT_EQ(key.size(), 32u);
  EXPECT_EQ(storedItems(), std::vector<Bytes>{key});

  SecretServiceStore second;
  EXPECT_EQ(KeyVault::key(second), key);
  EXPECT_EQ(runProbe(), "digest " + Hashing::sha256Hex(key) + "\n") << "a second process";
  EXPECT_EQ(storedItems(), std::vector<Bytes>{key}) << "still exactly one item";
}

TEST_F(Keyring, AddNeverReplacesAnItem) {
  const Bytes first(32, 1), second(32, 2);
  EXPECT_EQ(store.add(KeyVault::service, KeyVault::account, "x", first).status, SecretStore::Status::ok);
  SecretStore::Added again = store.add(KeyVault::service, KeyVault::account, "x", second);
  EXPECT_EQ(again.status, SecretStore::Status::duplicate) << again.message;
  EXPECT_EQ(storedItems(), std::vector<Bytes>{first});
  SecretStore::Found found = store.find(KeyVault::service, KeyVault::account);
  EXPECT_EQ(found.status, SecretStore::Status::ok);
  EXPECT_EQ(found.data, first);
  EXPECT_EQ(store.find(KeyVault::service, "another account").status, SecretStore::Status::notFound);
}

TEST_F(Keyring, ALockedKeyringIsAnErrorAndLeavesTheKeyAlone) {
  const Bytes key = KeyVault::key(store);
  lock();
  KeyVaultError e = keyFailure(store);
  EXPECT_EQ(e.kind(), Kind::locked) << e.what();
  EXPECT_NE(std::string(e.what()).find("locked"), std::string::npos) << e.what();
  EXPECT_EQ(store.add(KeyVault::service, KeyVault::account, "x", Bytes(32, 9)).status, SecretStore::Status::locked);
  unlock();
  EXPECT_EQ(storedItems(), std::vector<Bytes>{key});
  EXPECT_EQ(KeyVault::key(store), key);
}

TEST_F(Keyring, ALockedKeyringWithoutTheItemMakesNoKey) {
  lock();
  EXPECT_EQ(keyFailure(store).kind(), Kind::locked);
  unlock();
  EXPECT_TRUE(storedItems().empty());
}

TEST_F(Keyring, AnItemOfTheWrongSizeIsNamedAndKept) {
  const Bytes shortItem(16, 0x33);
  ASSERT_EQ(store.add(KeyVault::service, KeyVault::account, "old", shortItem).status, SecretStore::Status::ok);
  KeyVaultError e = keyFailure(store);
  EXPECT_EQ(e.kind(), Kind::wrongSize);
  EXPECT_NE(std::string(e.what()).find("wrong size (16 bytes instead of 32)"), std::string::npos) << e.what();
  EXPECT_EQ(storedItems(), std::vector<Bytes>{shortItem});
}

TEST_F(Keyring, NoSecretServiceIsAnErrorNotAnEmptyKeyring) {
  const std::string out = runProbe("DBUS_SESSION_BUS_ADDRESS=unix:path=/nonexistent/vandrel-bus");
  EXPECT_EQ(out.rfind("error " + std::to_string(static_cast<int>(Kind::unavailable)) + " No keyring service", 0), 0u)
      << out;
  EXPECT_TRUE(storedItems().empty());
}

// A D-Bus session bus of its own that offers no services at all, so nothing
// answers for the keyring and nothing can be started for it.
TEST_F(Keyring, ABusWithoutASecretServiceIsAnError) {
  char dir[] = "/tmp/vandrel-bus.XXXXXX";
  ASSERT_NE(::mkdtemp(dir), nullptr);
  const std::string config = std::string(dir) + "/bus.conf";
  {
    std::FILE* f = std::fopen(config.c_str(), "w");
    ASSERT_NE(f, nullptr);
    std::fprintf(f,
                 "<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\"\n"
                 " \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
                 "<busconfig><type>session</type><listen>unix:dir=%s</listen>\n"
                 "<policy context=\"default\"><allow user=\"*\"/><allow send_destination=\"*\"/><allow receive_sender=\"*\"/><allow own=\"*\"/></policy>\n"
                 "</busconfig>\n",
                 dir);
    std::fclose(f);
  }
  const std::string out = runProbe("dbus-run-session --config-file='" + config + "' --");
  std::filesystem::remove_all(dir);
  EXPECT_EQ(out.rfind("error " + std::to_string(static_cast<int>(Kind::unavailable)) + " No keyring service", 0), 0u)
      << out;
  EXPECT_TRUE(storedItems().empty());
}

int main(int argc, char** argv) {
  if (argc == 2 && std::string(argv[1]) == "--key-probe") return keyProbe();
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
