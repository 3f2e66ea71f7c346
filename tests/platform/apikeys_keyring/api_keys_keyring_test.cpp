// The API keys in a real Secret Service: gnome-keyring in the throwaway
// D-Bus session of scripts/desktop-session.sh. Never run against a real
// desktop's keyring: the tests delete and lock items.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <future>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "core/ai/AIKeyStoreError.h"
#include "core/ai/CloudBackend.h"
#include "core/net/CurlHttpClient.h"
#include "core/util/Log.h"
#include "platform/KeyVault.h"
#include "platform/KeyringKeyStore.h"
#include "platform/x11/SecretServiceStore.h"
#include "support/ChatServer.h"
#include "support/SessionKeyring.h"
#include "support/TestCA.h"
#include "support/TempDir.h"

using namespace vd;
namespace SK = test::SessionKeyring;

namespace {

constexpr const char* service = KeyringKeyStore::defaultService;
const std::string lockedSentence = "The keyring refused the key (the keyring is locked).";

std::optional<std::string> failureOf(AIKeyStore& keys, const std::optional<std::string>& key, CloudProvider p) {
  try {
    keys.setKey(key, p);
  } catch (const AIKeyStoreError& e) {
    return e.sentence();
  }
  return std::nullopt;
}

std::string run(const std::string& command) {
  std::FILE* p = ::popen(command.c_str(), "r");
  if (!p) return "no popen";
  std::string out;
  char buf[512];
  while (std::size_t got = std::fread(buf, 1, sizeof buf, p)) out.append(buf, got);
  ::pclose(p);
  return out;
}

std::string self() {
  std::array<char, 4096> path{};
  const ssize_t n = ::readlink("/proc/self/exe", path.data(), path.size() - 1);
  return n > 0 ? std::string(path.data(), n) : std::string();
}

class ApiKeys : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!SK::available()) GTEST_SKIP() << "run inside scripts/desktop-session.sh";
    SK::clear(service);
    // The history key sits beside the API keys and must never be touched.
    historyKey_ = KeyVault::key(store_);
    log_.emplace(tmp_.path() / Log::fileName);
    Log::setShared(&*log_);
    testing::internal::CaptureStderr();
  }
  void TearDown() override {
    if (IsSkipped()) return;
    if (locked_) SK::unlockDefaultCollection();
    const std::string err = testing::internal::GetCapturedStderr();
    Log::setShared(nullptr);
    log_.reset();
    std::ifstream in(tmp_.path() / Log::fileName);
    std::stringstream logged;
    logged << in.rdbuf();
    for (const std::string& secret : secretsUsed_) {
      EXPECT_EQ(logged.str().find(secret), std::string::npos) << "the log holds a key";
      EXPECT_EQ(err.find(secret), std::string::npos) << "stderr holds a key";
    }
    EXPECT_EQ(SK::secrets(KeyVault::service, KeyVault::account), std::vector<Bytes>{historyKey_});
    SK::clear(service);
  }
  void lock() {
    SK::lockDefaultCollection();
    locked_ = true;
  }
  void unlock() {
    SK::unlockDefaultCollection();
    locked_ = false;
  }
  // A key the log and stderr are checked for at the end.
  std::string secret(std::string s) {
    secretsUsed_.push_back(s);
    return s;
  }
  std::vector<SK::Item> stored(CloudProvider p) { return SK::items(service, std::string(id(p))); }

  SecretServiceStore store_;
  KeyringKeyStore keys_{store_};

 private:
  test::TempDir tmp_;
  std::optional<Log> log_;
  Bytes historyKey_;
  std::vector<std::string> secretsUsed_;
  bool locked_ = false;
};

}  // namespace

TEST_F(ApiKeys, SavesTrimmedAndTwoSavesLeaveOneItemPerProvider) {
  const std::string first = secret("sk-ant-first-4e1d"), second = secret("sk-ant-second-77a0");
  const std::string other = secret("sk-oai-9c3b");
  keys_.setKey("  " + first + " \n", CloudProvider::anthropic);
  EXPECT_EQ(keys_.key(CloudProvider::anthropic), first);
  keys_.setKey(other, CloudProvider::openAICompatible);
  keys_.setKey(second, CloudProvider::anthropic);
  EXPECT_EQ(keys_.key(CloudProvider::anthropic), second);
  EXPECT_EQ(keys_.key(CloudProvider::openAICompatible), other);

  const auto anthropic = stored(CloudProvider::anthropic);
  ASSERT_EQ(anthropic.size(), 1u);
  EXPECT_EQ(anthropic[0].label, "Vandrel API key (Anthropic)");
  EXPECT_EQ(std::string(anthropic[0].data.begin(), anthropic[0].data.end()), second);
  ASSERT_EQ(stored(CloudProvider::openAICompatible).size(), 1u);
  EXPECT_EQ(stored(CloudProvider::openAICompatible)[0].label, "Vandrel API key (OpenAI-compatible)");

  // What a user's own keyring tool lists: two items, one per account.
  const std::string listed = run(std::string("secret-tool search --all service ") + service + " 2>&1");
  std::size_t items = 0;
  for (std::size_t at = listed.find("attribute.account = "); at != std::string::npos;
       at = listed.find("attribute.account = ", at + 1)) {
    ++items;
  }
  EXPECT_EQ(items, 2u) << listed;
  EXPECT_NE(listed.find("attribute.account = anthropic"), std::string::npos);
  EXPECT_NE(listed.find("attribute.account = openAICompatible"), std::string::npos);
}

TEST_F(ApiKeys, BlankOrNoneRemovesOnlyThatProvidersKey) {
  const std::string other = secret("sk-oai-kept-1");
  keys_.setKey(secret("sk-ant-gone-1"), CloudProvider::anthropic);
  keys_.setKey(other, CloudProvider::openAICompatible);
  EXPECT_EQ(failureOf(keys_, std::string(" \n\t"), CloudProvider::anthropic), std::nullopt);
  EXPECT_TRUE(stored(CloudProvider::anthropic).empty());
  EXPECT_EQ(keys_.key(CloudProvider::anthropic), std::nullopt);
  EXPECT_EQ(failureOf(keys_, std::nullopt, CloudProvider::anthropic), std::nullopt) << "nothing to remove";
  EXPECT_EQ(keys_.key(CloudProvider::openAICompatible), other);
  keys_.setKey(std::nullopt, CloudProvider::openAICompatible);
  EXPECT_TRUE(SK::items(service).empty());
}

TEST_F(ApiKeys, ALockedKeyringRefusesSaveAndRemoveAndKeepsTheOldKey) {
  const std::string old = secret("sk-ant-old-31f2");
  keys_.setKey(old, CloudProvider::anthropic);
  lock();
  EXPECT_EQ(keys_.key(CloudProvider::anthropic), std::nullopt) << "a locked keyring reads as no key";
  EXPECT_EQ(failureOf(keys_, secret("sk-ant-new-8d2e"), CloudProvider::anthropic), lockedSentence);
  EXPECT_EQ(failureOf(keys_, std::nullopt, CloudProvider::anthropic), lockedSentence);
  EXPECT_EQ(failureOf(keys_, std::string(""), CloudProvider::openAICompatible), lockedSentence)
      << "a locked keyring may hide the item, so nothing is known removed";
  unlock();
  EXPECT_EQ(keys_.key(CloudProvider::anthropic), old);
  EXPECT_EQ(stored(CloudProvider::anthropic).size(), 1u);
}

TEST_F(ApiKeys, SeveralItemsForOneProviderBecomeOne) {
  SK::addDuplicate(service, "openAICompatible", "left by another tool", secret("sk-dup-a"));
  SK::addDuplicate(service, "openAICompatible", "left by another tool", secret("sk-dup-b"));
  ASSERT_EQ(stored(CloudProvider::openAICompatible).size(), 2u);
  EXPECT_EQ(keys_.key(CloudProvider::openAICompatible), std::nullopt) << "two different keys: neither is picked";
  const std::string key = secret("sk-oai-one-5b6a");
  keys_.setKey(key, CloudProvider::openAICompatible);
  const auto items = stored(CloudProvider::openAICompatible);
  ASSERT_EQ(items.size(), 1u);
  EXPECT_EQ(std::string(items[0].data.begin(), items[0].data.end()), key);
  EXPECT_EQ(keys_.key(CloudProvider::openAICompatible), key);

  SK::addDuplicate(service, "openAICompatible", "again", key);
  keys_.setKey(std::nullopt, CloudProvider::openAICompatible);
  EXPECT_TRUE(stored(CloudProvider::openAICompatible).empty()) << "removal deletes every match";
}

TEST_F(ApiKeys, LongKeysRoundTripAndBytesThatAreNotTextReadAsNone) {
  std::string key(64 * 1024, 'k');
  for (std::size_t i = 0; i < key.size(); i += 5) key[i] = static_cast<char>('a' + i % 26);
  keys_.setKey(key, CloudProvider::anthropic);
  EXPECT_EQ(keys_.key(CloudProvider::anthropic), key);
  SK::addDuplicate(service, "openAICompatible", "odd", secret("sk-\xff\xfe-odd"));
  EXPECT_EQ(keys_.key(CloudProvider::openAICompatible), std::nullopt);
  EXPECT_EQ(failureOf(keys_, secret("sk-two\nlines"), CloudProvider::anthropic),
            "An API key can't contain line breaks or other control characters.");
  EXPECT_EQ(keys_.key(CloudProvider::anthropic), key);
}

// The whole road of a key: saved in the keyring, read by the engine's
// callback at request time, sent to the TLS stand-in as its header.
TEST_F(ApiKeys, ASavedKeyReachesTheServerAndNeitherKeyNorClipIsLogged) {
  const std::string key = secret("sk-ant-road-0d9e42");
  const std::string clip = secret("canary clip text 7731");
  keys_.setKey(" " + key + "\n", CloudProvider::anthropic);

  test::TempDir dir;
  test::TestCA ca(dir.path(), "road", {"api.chat.test"});
  test::ChatServer s(dir.path(),
                     nlohmann::json::array({{{"status", 200},
                                             {"body", R"({"content":[{"type":"text","text":"fine"}]})"}}}),
                     ca.certFile(), ca.keyFile());
  CurlHttpClient::TestOptions o;
  o.caFile = ca.caFile();
  o.resolve = {"api.chat.test:" + std::to_string(s.port()) + ":127.0.0.1"};
  auto usage = std::make_shared<AIUsage>();
  CloudBackend engine(CloudConfig(CloudProvider::anthropic, "https://api.chat.test:" + std::to_string(s.port())),
                      [this] { return keys_.key(CloudProvider::anthropic); }, usage,
                      std::make_shared<CurlHttpClient>(o));
  EXPECT_EQ(engine.text({"Summarise.", "<clip>" + clip + "</clip>", 100, 0}, {}), "fine");
  const auto got = s.requests();
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0].header("x-api-key"), key);
  EXPECT_NE(got[0].body.find(clip), std::string::npos);
  EXPECT_EQ(usage->requestsToday(), 1);
}

// A keyring daemon of the probe's own, in a D-Bus session of its own, is
// stopped while a save and a removal wait on it, then killed: both must
// fail, since neither can be known to have happened.
TEST_F(ApiKeys, AKeyringDaemonKilledMidCallIsAnError) {
  test::TempDir home;
  std::filesystem::create_directories(home.path() / "runtime");
  std::filesystem::permissions(home.path() / "runtime", std::filesystem::perms::owner_all);
  // Its own data folder too: the session's keyring files must stay the
  // session daemon's alone.
  const std::string h = home.path().string();
  const std::string out = run("HOME='" + h + "' XDG_RUNTIME_DIR='" + h + "/runtime' XDG_DATA_HOME='" + h +
                              "/data' XDG_CONFIG_HOME='" + h + "/config' XDG_CACHE_HOME='" + h +
                              "/cache' dbus-run-session -- '" + self() + "' --killed-daemon-probe 2>&1");
  EXPECT_NE(out.find("first saved\n"), std::string::npos) << out;
  EXPECT_NE(out.find("save refused: The keyring refused the key ("), std::string::npos) << out;
  EXPECT_NE(out.find("remove refused: The keyring refused the key ("), std::string::npos) << out;
  EXPECT_EQ(out.find("save done"), std::string::npos) << out;
  EXPECT_EQ(out.find("remove done"), std::string::npos) << out;
}

namespace {

bool secretsOwned() {
  return run("dbus-send --session --print-reply --dest=org.freedesktop.DBus /org/freedesktop/DBus "
             "org.freedesktop.DBus.NameHasOwner string:org.freedesktop.secrets 2>/dev/null")
             .find("boolean true") != std::string::npos;
}

int killedDaemonProbe() {
  int in[2];
  if (::pipe(in) != 0) return 2;
  const pid_t daemon = ::fork();
  if (daemon == 0) {
    ::dup2(in[0], 0);
    ::close(in[0]);
    ::close(in[1]);
    ::execlp("gnome-keyring-daemon", "gnome-keyring-daemon", "--foreground", "--unlock", "--components=secrets",
             static_cast<char*>(nullptr));
    ::_exit(127);
  }
  ::close(in[0]);
  const char password[] = "probe-password";
  (void)!::write(in[1], password, sizeof password - 1);
  ::close(in[1]);
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (!secretsOwned() && std::chrono::steady_clock::now() < until) {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }

  SecretServiceStore store;
  KeyringKeyStore keys(store);
  try {
    keys.setKey(std::string("sk-probe-first"), CloudProvider::anthropic);
    std::printf("first saved\n");
  } catch (const AIKeyStoreError& e) {
    std::printf("first refused: %s\n", e.sentence().c_str());
  }
  std::fflush(stdout);

  ::kill(daemon, SIGSTOP);
  auto attempt = [&keys](std::optional<std::string> key, const char* what) {
    try {
      keys.setKey(key, CloudProvider::anthropic);
      return std::string(what) + " done\n";
    } catch (const AIKeyStoreError& e) {
      return std::string(what) + " refused: " + e.sentence() + "\n";
    }
  };
  auto save = std::async(std::launch::async, attempt, std::string("sk-probe-second"), "save");
  auto remove = std::async(std::launch::async, attempt, std::nullopt, "remove");
  // Nothing observable says the calls are on the bus; they cannot finish
  // while the daemon is stopped, and a kill before they are sent fails
  // them too, so the outcome does not depend on this pause.
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  ::kill(daemon, SIGKILL);
  ::waitpid(daemon, nullptr, 0);
  for (auto* f : {&save, &remove}) {
    if (f->wait_for(std::chrono::seconds(60)) != std::future_status::ready) {
      std::printf("hung\n");
      std::fflush(stdout);
      ::_exit(3);
    }
    std::printf("%s", f->get().c_str());
  }
  std::fflush(stdout);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 2 && std::string(argv[1]) == "--killed-daemon-probe") return killedDaemonProbe();
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
