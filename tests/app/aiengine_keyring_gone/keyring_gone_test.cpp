// The coordinator's keys when the keyring daemon stops answering or dies:
// a keyring of the test's own, so the session's stays whole.
#include <gtest/gtest.h>

#include <QTimer>

#include "app/aiengine/AIEngineRig.h"
#include "platform/KeyringKeyStore.h"
#include "platform/x11/SecretServiceStore.h"
#include "support/OwnKeyring.h"

using namespace vd;
using namespace vd::test;

namespace {

class KeyringGone : public ::testing::Test {
 protected:
  AIEngineRig r;
  OwnKeyring daemon{r.dir.path() / "keyring"};
  SecretServiceStore keyring;
  int answers = 0;

  void SetUp() override {
    ASSERT_TRUE(daemon.up()) << "the test's own keyring did not come up";
    r.keyStore = std::make_shared<KeyringKeyStore>(keyring, AIEngine::kKeyService);
    r.settings.setAiEnabled(true);
    r.prefs.setEngine("cloud");
  }
  AIEngine& make() {
    AIEngine& e = r.make();
    QObject::connect(&e, &AIEngine::changed, [this] { ++answers; });
    return e;
  }
  void saved(AIEngine& e, const std::string& key) {
    const int before = answers;
    e.saveKey(key);
    ASSERT_TRUE(r.waitFor([&] { return answers >= before + 2; })) << "no answer to saving " << key;
  }
};

}  // namespace

TEST_F(KeyringGone, AKilledDaemonGivesASentenceAndNothingIsTakenForAKey) {
  AIEngine& e = make();
  saved(e, "sk-before");
  ASSERT_TRUE(e.keySaved());
  ASSERT_EQ(e.status(AIEngineKind::cloud).ready, true);

  ASSERT_TRUE(daemon.kill());
  saved(e, "sk-after");
  ASSERT_TRUE(e.keyError().has_value());
  EXPECT_EQ(*e.keyError(), "The keyring refused the key (no keyring service is running).");
  EXPECT_FALSE(e.keySaved()) << "no key can be read";
  EXPECT_EQ(e.status(AIEngineKind::cloud).text, "Add your API key.");
  const std::optional<std::string> sentence = e.keyError();

  // A coordinator made now starts without a key and says the same.
  r.engine.reset();
  AIEngine& later = make();
  saved(later, "sk-later");
  EXPECT_FALSE(later.keySaved());
  EXPECT_EQ(later.keyError(), sentence);
}

TEST_F(KeyringGone, AFrozenDaemonLeavesTheMainThreadFree) {
  AIEngine& e = make();
  daemon.freeze();
  const int before = answers;
  e.saveKey("sk-while-frozen");
  // The main thread turns its loop while the save waits for the daemon.
  bool ticked = false;
  QTimer::singleShot(50, [&] { ticked = true; });
  ASSERT_TRUE(r.waitFor([&] { return ticked; }, 5000));
  EXPECT_EQ(answers, before + 1) << "nothing answered while the daemon was frozen";
  EXPECT_FALSE(e.keySaved());

  daemon.thaw();
  ASSERT_TRUE(r.waitFor([&] { return e.keySaved(); }, 20000));
  EXPECT_EQ(e.keyError(), std::nullopt);
  EXPECT_EQ(KeyringKeyStore(keyring, AIEngine::kKeyService).key(CloudProvider::anthropic), "sk-while-frozen");
}
