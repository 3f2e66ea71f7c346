// The API-key stores over an in-memory keyring with injected failures.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "core/ai/AIKeyStoreError.h"
#include "core/ai/MemoryKeyStore.h"
#include "core/util/Log.h"
#include "platform/KeyringKeyStore.h"
#include "platform/fake/FakeSecretStore.h"
#include "support/TempDir.h"

using namespace vd;
using Status = SecretStore::Status;

namespace {

constexpr const char* service = KeyringKeyStore::defaultService;

std::optional<std::string> stored(const FakeSecretStore& s, CloudProvider p) {
  auto item = s.item(service, std::string(id(p)));
  if (!item) return std::nullopt;
  return std::string(item->begin(), item->end());
}

Bytes bytes(std::string_view s) { return Bytes(s.begin(), s.end()); }

// The sentence setKey fails with, or none when it succeeds.
std::optional<std::string> failureOf(AIKeyStore& keys, const std::optional<std::string>& key, CloudProvider p) {
  try {
    keys.setKey(key, p);
  } catch (const AIKeyStoreError& e) {
    EXPECT_STREQ(e.what(), e.sentence().c_str());
    return e.sentence();
  }
  return std::nullopt;
}

const std::string lockedSentence = "The keyring refused the key (the keyring is locked).";

}  // namespace

TEST(KeyringKeyStore, SavesTrimmedReadsAsStoredAndKeepsProvidersApart) {
  FakeSecretStore secrets;
  KeyringKeyStore keys(secrets);
  keys.setKey(std::string("  sk-ant-1\n"), CloudProvider::anthropic);
  keys.setKey(std::string("sk-oai-1"), CloudProvider::openAICompatible);
  EXPECT_EQ(stored(secrets, CloudProvider::anthropic), "sk-ant-1");
  EXPECT_EQ(keys.key(CloudProvider::anthropic), "sk-ant-1");
  EXPECT_EQ(secrets.label(service, "anthropic"), "Vandrel API key (Anthropic)");
  EXPECT_EQ(secrets.label(service, "openAICompatible"), "Vandrel API key (OpenAI-compatible)");

  keys.setKey(std::string("sk-ant-2"), CloudProvider::anthropic);
  EXPECT_EQ(keys.key(CloudProvider::anthropic), "sk-ant-2");
  EXPECT_EQ(keys.key(CloudProvider::openAICompatible), "sk-oai-1");
  EXPECT_EQ(secrets.addCalls(), 0) << "a save is one replace, never delete and add";

  // Read back exactly as stored, even when another tool padded it.
  secrets.put(service, "openAICompatible", bytes(" padded "));
  EXPECT_EQ(keys.key(CloudProvider::openAICompatible), " padded ");
}

TEST(KeyringKeyStore, BlankOrNoneRemoves) {
  for (const std::optional<std::string>& blank :
       {std::optional<std::string>(), std::optional<std::string>(""), std::optional<std::string>(" \t\n ")}) {
    FakeSecretStore secrets;
    KeyringKeyStore keys(secrets);
    keys.setKey(std::string("sk-1"), CloudProvider::anthropic);
    keys.setKey(std::string("sk-2"), CloudProvider::openAICompatible);
    EXPECT_EQ(failureOf(keys, blank, CloudProvider::anthropic), std::nullopt);
    EXPECT_EQ(keys.key(CloudProvider::anthropic), std::nullopt);
    EXPECT_EQ(keys.key(CloudProvider::openAICompatible), "sk-2");
    // Removing what is not there is no error either.
    EXPECT_EQ(failureOf(keys, blank, CloudProvider::anthropic), std::nullopt);
  }
}

TEST(KeyringKeyStore, RefusalsKeepTheOldKeyAndSayWhy) {
  struct Case {
    Status status;
    std::string message;
    std::string sentence;
  };
  const std::vector<Case> cases = {
      {Status::locked, "the default keyring is locked", lockedSentence},
      {Status::unavailable, "Secret Service: no bus", "The keyring refused the key (no keyring service is running)."},
      {Status::failed, "Secret Service change: denied", "The keyring refused the key (Secret Service change: denied)."},
      {Status::failed, "", "The keyring refused the key (no reason given)."},
  };
  for (const Case& c : cases) {
    FakeSecretStore secrets;
    KeyringKeyStore keys(secrets);
    keys.setKey(std::string("old-key"), CloudProvider::anthropic);
    ASSERT_EQ(keys.key(CloudProvider::anthropic), "old-key") << "the item is found first";

    secrets.failReplace(c.status, c.message);
    EXPECT_EQ(failureOf(keys, std::string("new-key"), CloudProvider::anthropic), c.sentence);
    secrets.failRemove(c.status, c.message);
    EXPECT_EQ(failureOf(keys, std::nullopt, CloudProvider::anthropic), c.sentence);
    EXPECT_EQ(failureOf(keys, std::string("  "), CloudProvider::anthropic), c.sentence);
    EXPECT_EQ(stored(secrets, CloudProvider::anthropic), "old-key");
  }
}

TEST(KeyringKeyStore, AKeyWithAControlCharacterInsideIsRefusedBeforeTheKeyring) {
  const std::vector<std::string> bad = {
      "sk-first\nsk-second", "sk-a\rb", std::string("sk-a\0b", 6), "sk-a\tb", "sk-a\x7f" "b",
      "sk-a\u0085b",         "sk-a\u2028b", "sk-\xff\xfe",
  };
  for (const std::string& key : bad) {
    FakeSecretStore secrets;
    KeyringKeyStore keys(secrets);
    keys.setKey(std::string("old-key"), CloudProvider::openAICompatible);
    EXPECT_EQ(failureOf(keys, key, CloudProvider::openAICompatible),
              "An API key can't contain line breaks or other control characters.");
    EXPECT_EQ(keys.key(CloudProvider::openAICompatible), "old-key");
    EXPECT_EQ(secrets.replaceCalls(), 1);
    EXPECT_EQ(secrets.removeCalls(), 0);
  }
  // Blanks inside are no control characters, and a line break at the end
  // is trimmed away.
  FakeSecretStore secrets;
  KeyringKeyStore keys(secrets);
  keys.setKey(std::string("sk a b\n"), CloudProvider::anthropic);
  EXPECT_EQ(keys.key(CloudProvider::anthropic), "sk a b");
}

TEST(KeyringKeyStore, FailedReadsReadAsNoKeyAndLogTheReasonNotTheKey) {
  test::TempDir tmp;
  const std::string key = "sk-canary-5f1c0a77";
  {
    Log log(tmp.path() / Log::fileName);
    Log::setShared(&log);
    for (Status s : {Status::locked, Status::unavailable, Status::failed}) {
      FakeSecretStore secrets;
      KeyringKeyStore keys(secrets);
      keys.setKey(key, CloudProvider::anthropic);
      secrets.failFind(s, s == Status::failed ? "Secret Service read: broken" : "");
      EXPECT_EQ(keys.key(CloudProvider::anthropic), std::nullopt);
    }
    FakeSecretStore odd;
    odd.put(service, "anthropic", bytes(key + "\xff"));
    EXPECT_EQ(KeyringKeyStore(odd).key(CloudProvider::anthropic), std::nullopt);
    FakeSecretStore none;
    EXPECT_EQ(KeyringKeyStore(none).key(CloudProvider::anthropic), std::nullopt);
    Log::setShared(nullptr);
  }
  std::ifstream in(tmp.path() / Log::fileName);
  std::stringstream text;
  text << in.rdbuf();
  const std::string logged = text.str();
  EXPECT_EQ(logged.find("sk-canary"), std::string::npos) << logged;
  EXPECT_NE(logged.find("API key (anthropic) not read: the keyring is locked"), std::string::npos) << logged;
  EXPECT_NE(logged.find("API key (anthropic) not read: no keyring service is running"), std::string::npos);
  EXPECT_NE(logged.find("API key (anthropic) not read: Secret Service read: broken"), std::string::npos);
  EXPECT_NE(logged.find("API key (anthropic) not read: the stored bytes are not UTF-8 text"), std::string::npos);
  EXPECT_EQ(std::count(logged.begin(), logged.end(), '\n'), 4) << "one line per failed read, none for no key";
}

TEST(KeyringKeyStore, ALongKeyRoundTrips) {
  FakeSecretStore secrets;
  KeyringKeyStore keys(secrets);
  std::string key(64 * 1024, 'k');
  for (std::size_t i = 0; i < key.size(); i += 7) key[i] = static_cast<char>('a' + i % 26);
  keys.setKey(key, CloudProvider::openAICompatible);
  EXPECT_EQ(keys.key(CloudProvider::openAICompatible), key);
}

TEST(MemoryKeyStore, StoresExactlyAsGivenAndTheEmptyTextRemoves) {
  MemoryKeyStore keys;
  EXPECT_EQ(keys.key(CloudProvider::anthropic), std::nullopt);
  keys.setKey(std::string("  padded  "), CloudProvider::anthropic);
  keys.setKey(std::string("other"), CloudProvider::openAICompatible);
  EXPECT_EQ(keys.key(CloudProvider::anthropic), "  padded  ");
  keys.setKey(std::string(""), CloudProvider::anthropic);
  EXPECT_EQ(keys.key(CloudProvider::anthropic), std::nullopt);
  keys.setKey(std::nullopt, CloudProvider::openAICompatible);
  EXPECT_EQ(keys.key(CloudProvider::openAICompatible), std::nullopt);
}
