// The coordinator's keys in the session's real keyring (gnome-keyring of
// scripts/desktop-session.sh), read back past it with secret-tool.
#include <gtest/gtest.h>

// Before any Qt header: GLib names a member "signals".
#include "support/SessionKeyring.h"

#include "app/aiengine/AIEngineRig.h"
#include "platform/KeyringKeyStore.h"
#include "platform/x11/SecretServiceStore.h"
#include "support/X11Clients.h"

using namespace vd;
using namespace vd::test;

namespace {

// The secrets secret-tool finds under the coordinator's service for the
// Anthropic account, in its order.
std::vector<std::string> searched() {
  const auto out = run("secret-tool", {"search", "--all", "service", AIEngine::kKeyService, "account", "anthropic"});
  EXPECT_TRUE(out.has_value()) << "secret-tool failed";
  std::vector<std::string> secrets;
  for (const QByteArray& line : out.value_or(QByteArray()).split('\n')) {
    if (line.startsWith("secret = ")) secrets.push_back(line.mid(9).toStdString());
  }
  return secrets;
}

class RealKeyring : public ::testing::Test {
 protected:
  SecretServiceStore keyring;
  AIEngineRig r;
  int answers = 0;

  void SetUp() override {
    if (!SessionKeyring::available()) GTEST_SKIP() << "run inside scripts/desktop-session.sh";
    SessionKeyring::clear(AIEngine::kKeyService);
    r.keyStore = std::make_shared<KeyringKeyStore>(keyring, AIEngine::kKeyService);
  }
  void TearDown() override {
    if (!SessionKeyring::available()) return;
    SessionKeyring::unlockDefaultCollection();
    SessionKeyring::clear(AIEngine::kKeyService);
  }
  AIEngine& make() {
    AIEngine& e = r.make();
    QObject::connect(&e, &AIEngine::changed, [this] { ++answers; });
    return e;
  }
  // Saves run on a worker; their answer comes as one more change. No key:
  // the removal.
  void save(AIEngine& e, const std::optional<std::string>& key) {
    const int before = answers;
    if (key) e.saveKey(*key);
    else e.removeKey();
    ASSERT_TRUE(r.waitFor([&] { return answers >= before + 2; })) << "no answer to " << key.value_or("removal");
  }
};

}  // namespace

TEST_F(RealKeyring, SavingTrimsAndReplacesOneItemAndAnEmptyKeyRemovesIt) {
  AIEngine& e = make();
  save(e, "  sk-first-key \n");
  EXPECT_TRUE(e.keySaved());
  EXPECT_EQ(e.keyError(), std::nullopt);
  EXPECT_EQ(searched(), std::vector<std::string>{"sk-first-key"});

  save(e, "sk-second-key");
  EXPECT_EQ(searched(), std::vector<std::string>{"sk-second-key"}) << "replaced in place, never a second item";
  EXPECT_EQ(SessionKeyring::items(AIEngine::kKeyService)[0].label, "Vandrel API key (Anthropic)");

  // A fresh coordinator over the same keyring finds the key.
  r.engine.reset();
  AIEngine& again = make();
  ASSERT_TRUE(r.waitFor([&] { return again.keySaved(); }));

  for (const char* blank : {"", " \t\n"}) {
    save(again, "sk-back");
    save(again, blank);
    EXPECT_FALSE(again.keySaved()) << '"' << blank << '"';
    EXPECT_EQ(again.keyError(), std::nullopt);
    EXPECT_TRUE(searched().empty()) << '"' << blank << '"';
  }
}

TEST_F(RealKeyring, ALockedKeyringSaysSoAndTheOldKeySurvives) {
  AIEngine& e = make();
  save(e, "sk-old-key");
  ASSERT_TRUE(e.keySaved());

  SessionKeyring::lockDefaultCollection();
  save(e, "sk-new-key");
  ASSERT_TRUE(e.keyError().has_value());
  EXPECT_EQ(*e.keyError(), "The keyring refused the key (the keyring is locked).");
  save(e, std::nullopt);
  EXPECT_EQ(e.keyError(), "The keyring refused the key (the keyring is locked).");

  SessionKeyring::unlockDefaultCollection();
  EXPECT_EQ(searched(), std::vector<std::string>{"sk-old-key"}) << "neither the save nor the removal touched it";
  e.refreshKeyState();
  ASSERT_TRUE(r.waitFor([&] { return e.keySaved(); }));
  save(e, "sk-new-key");
  EXPECT_EQ(e.keyError(), std::nullopt) << "a save that works clears the sentence";
  EXPECT_EQ(searched(), std::vector<std::string>{"sk-new-key"});
}
