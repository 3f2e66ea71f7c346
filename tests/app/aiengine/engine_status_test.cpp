// What the coordinator says about each engine, what leaves this computer,
// the refusal order, construction, models, the runtime lookup and keys.
#include <gtest/gtest.h>

#include <variant>

#include "AIEngineRig.h"

using namespace vd;
using namespace vd::test;
using A = SystemModel::Availability;
using Fix = EngineStatus::Fix;

namespace {

using Arrange = std::function<void(AIEngineRig&)>;

void cloudRemote(AIEngineRig& r) { r.prefs.setCloudBase("https://api.chat.test"); }
void withKey(AIEngineRig& r) { r.keys->inner.setKey("sk-test", CloudProvider::anthropic); }

}  // namespace

TEST(AIEngineStatus, EveryRow) {
  struct Case {
    const char* name;
    AIEngineKind kind;
    Arrange setup;
    EngineStatus expected;
  };
  const std::vector<Case> cases = {
      {"apple available", AIEngineKind::apple, [](AIEngineRig& r) { r.model->available = A::available; },
       {true, "The system language model is ready", std::nullopt}},
      {"apple on Linux", AIEngineKind::apple, [](AIEngineRig& r) { r.model->available = A::deviceNotEligible; },
       {false, "This computer can't run the system language model", std::nullopt}},
      {"apple not enabled", AIEngineKind::apple, [](AIEngineRig& r) { r.model->available = A::notEnabled; },
       {false, "Turn on the system language model in System Settings", Fix::openSystemSettings}},
      {"apple needs newer system", AIEngineKind::apple,
       [](AIEngineRig& r) { r.model->available = A::needsNewerSystem; },
       {false, "Needs macOS 26 or later", std::nullopt}},
      {"apple getting ready", AIEngineKind::apple, [](AIEngineRig& r) { r.model->available = A::modelNotReady; },
       {false, "The system language model is still getting ready. Try again later.", std::nullopt}},
      {"apple unavailable", AIEngineKind::apple, [](AIEngineRig& r) { r.model->available = A::unavailable; },
       {false, "The system language model isn't available right now", std::nullopt}},
      {"local, empty catalog", AIEngineKind::local, [](AIEngineRig& r) { r.catalog.clear(); },
       {false, "No model is listed in this build.", std::nullopt}},
      {"local, not installed", AIEngineKind::local, [](AIEngineRig&) {},
       {false, "Download the Standard model under Models on this computer to use it.", std::nullopt}},
      {"local, no runtime", AIEngineKind::local, [](AIEngineRig& r) { r.install(r.catalog[1]); },
       {false, "llama-server isn't set. Give its path under Models on this computer, or put it on your PATH.",
        Fix::chooseRuntime}},
      {"local, ready", AIEngineKind::local,
       [](AIEngineRig& r) {
         r.install(r.catalog[1]);
         r.prefs.setLocalRuntime(QString::fromStdString(r.fakeRuntime().string()));
       },
       {true, "Ready. The Standard model runs on this computer.", std::nullopt}},
      {"cloud, bad address", AIEngineKind::cloud, [](AIEngineRig& r) { r.prefs.setCloudBase("http://api.chat.test"); },
       {false, "Only https addresses are allowed, except an address on this computer.", std::nullopt}},
      {"cloud, remote without key", AIEngineKind::cloud, cloudRemote, {false, "Add your API key.", Fix::addKey}},
      {"cloud, on this computer without key", AIEngineKind::cloud,
       [](AIEngineRig& r) { r.prefs.setCloudBase("http://127.0.0.1:9"); },
       {true, "Ready. The address is on this computer.", std::nullopt}},
      {"cloud, remote with key", AIEngineKind::cloud,
       [](AIEngineRig& r) {
         cloudRemote(r);
         withKey(r);
       },
       {true, "Ready. Clips you act on or ask about go to api.chat.test.", std::nullopt}},
  };
  for (const Case& c : cases) {
    AIEngineRig r;
    ::setenv("PATH", "/nonexistent", 1);
    c.setup(r);
    AIEngine& e = r.make();
    ASSERT_TRUE(r.waitFor([&] { return e.status(c.kind) == c.expected; }, 3000))
        << c.name << ": " << e.status(c.kind).text;
  }
}

TEST(AIEngineStatus, LocalIsReadyExactlyWhenItsEngineCanBeBuilt) {
  AIEngineRig r;
  ::setenv("PATH", "/nonexistent", 1);
  r.settings.setAiEnabled(true);
  r.prefs.setEngine("local");
  AIEngine& e = r.make();
  auto refusal = [&] {
    auto got = e.service();
    return std::holds_alternative<AIError>(got) ? std::get<AIError>(got).sentence() : std::string("ready");
  };
  EXPECT_EQ(refusal(), "Download the Standard model under Models on this computer to use it.");
  r.install(r.catalog[1]);
  EXPECT_EQ(refusal(), "llama-server isn't set. Give its path under Models on this computer, or put it on your PATH.");
  r.prefs.setLocalRuntime(QString::fromStdString(r.fakeRuntime().string()));
  EXPECT_EQ(refusal(), "ready");
  EXPECT_TRUE(e.status(AIEngineKind::local).ready);
  ASSERT_NE(e.runtime(), nullptr);
  LocalRuntime* first = e.runtime();
  EXPECT_EQ(refusal(), "ready");
  EXPECT_EQ(e.runtime(), first) << "the same model keeps its runtime";
  r.install(r.catalog[0]);
  r.prefs.setLocalModelID("small");
  EXPECT_EQ(refusal(), "ready");
  EXPECT_NE(e.runtime(), first) << "another model gets a runtime of its own";
  e.deleteModel(r.catalog[0]);
  EXPECT_EQ(e.runtime(), nullptr);
  ASSERT_TRUE(r.waitFor([&] { return !std::filesystem::exists(r.dir.path() / "data" / "Models" / "small"); }));
  ASSERT_TRUE(r.waitFor([&] { return e.modelStates().at("small") == ModelState::notInstalled(); }));
  EXPECT_EQ(e.modelStates().at("standard"), ModelState::notInstalled()) << "as the disk held it at construction";
  EXPECT_EQ(e.status(AIEngineKind::local).text, "Download the Small model under Models on this computer to use it.");
}

TEST(AIEngineStatus, RightNowRows) {
  struct Case {
    const char* name;
    Arrange setup;
    const char* expected;
  };
  const std::vector<Case> cases = {
      {"AI off", [](AIEngineRig& r) { r.settings.setAiEnabled(false); },
       "Right now: AI is off. No clip is analyzed and none is sent anywhere."},
      {"no engine", [](AIEngineRig& r) { r.prefs.setEngine("Cloud"); },
       "Right now: no engine is chosen. No clip is analyzed and none is sent anywhere."},
      {"apple available", [](AIEngineRig& r) { r.prefs.setEngine("apple"); },
       "Right now: nothing leaves this computer. The system language model runs on this computer."},
      {"apple unavailable",
       [](AIEngineRig& r) {
         r.prefs.setEngine("apple");
         r.model->available = A::deviceNotEligible;
       },
       "Right now: nothing leaves this computer. The system language model isn't available here."},
      {"local", [](AIEngineRig& r) { r.prefs.setEngine("local"); },
       "Right now: nothing leaves this computer. A model runs on this computer."},
      {"cloud on this computer",
       [](AIEngineRig& r) {
         r.prefs.setEngine("cloud");
         r.prefs.setCloudBase("http://localhost:8080");
       },
       "Right now: nothing leaves this computer. The address you chose is on this computer."},
      {"cloud remote",
       [](AIEngineRig& r) {
         r.prefs.setEngine("cloud");
         cloudRemote(r);
       },
       "Right now: a clip you run an action on, or up to 8 clips that match a question you ask, go to "
       "api.chat.test, after you confirm. Nothing is sent in the background."},
      {"cloud with an address that is not valid",
       [](AIEngineRig& r) {
         r.prefs.setEngine("cloud");
         r.prefs.setCloudBase("http://api.chat.test");
       },
       "Right now: a clip you run an action on, or up to 8 clips that match a question you ask, go to "
       "api.chat.test, after you confirm. Nothing is sent in the background."},
  };
  for (const Case& c : cases) {
    AIEngineRig r;
    r.settings.setAiEnabled(true);
    c.setup(r);
    EXPECT_EQ(r.make().rightNow(), c.expected) << c.name;
  }
}

TEST(AIEngineStatus, RefusalsComeInOrderBeforeAnyEngine) {
  struct Case {
    const char* name;
    bool ai;
    const char* engine;
    std::optional<AIError> service;
    std::optional<std::string> block;
  };
  const std::vector<Case> cases = {
      {"AI off wins over everything", false, "cloud", AIError::blocked("AI is off. Turn it on in Settings > AI."),
       "Turn on AI in Settings > AI."},
      {"no engine", true, "", AIError::notConfigured("Choose an engine in Settings > AI."),
       "Choose an engine in Settings > AI."},
      {"an unknown engine", true, "openai", AIError::notConfigured("Choose an engine in Settings > AI."),
       "Choose an engine in Settings > AI."},
      {"engine not ready", true, "cloud", AIError::unavailable("Add your API key."), "Add your API key."},
      {"ready", true, "apple", std::nullopt, std::nullopt},
  };
  for (const Case& c : cases) {
    AIEngineRig r;
    r.settings.setAiEnabled(c.ai);
    r.prefs.setEngine(c.engine);
    cloudRemote(r);
    AIEngine& e = r.make();
    auto got = e.service();
    if (c.service) {
      ASSERT_TRUE(std::holds_alternative<AIError>(got)) << c.name;
      EXPECT_EQ(std::get<AIError>(got), *c.service) << c.name;
      EXPECT_EQ(std::get<AIError>(got).sentence(), c.service->sentence()) << c.name;
    } else {
      EXPECT_TRUE(std::holds_alternative<std::shared_ptr<AIActionRunner>>(got)) << c.name;
    }
    EXPECT_EQ(e.blockReason(prose("A plain note long enough to go to an engine.")), c.block) << c.name;
  }
}

TEST(AIEngineStatus, BlockReasonOfAReadyEngineIsTheGatesRefusal) {
  AIEngineRig r;
  r.settings.setAiEnabled(true);
  r.prefs.setEngine("apple");
  AIEngine& e = r.make();
  ClipRecord secret = prose("hunter2hunter2");
  secret.secret = true;
  EXPECT_TRUE(e.blockReason(secret).has_value());
  EXPECT_EQ(e.blockReason(prose("A plain note long enough to go to an engine.")), std::nullopt);
  EXPECT_EQ(e.chosenDestination(), "this computer");
  r.prefs.setEngine("cloud");
  cloudRemote(r);
  EXPECT_EQ(e.chosenDestination(), "api.chat.test");
}

TEST(AIEngineConstruction, RecommendedModelStoredOnlyWhenNoneIsChosen) {
  {
    AIEngineRig r;
    r.ram = 12ull << 30;
    AIEngine& e = r.make();
    EXPECT_EQ(r.prefs.localModelID(), "small");
    EXPECT_EQ(AISettings(r.dir.path() / "prefs").localModelID(), "small") << "written at once";
    EXPECT_EQ(e.selectedModel()->id, "small");
    EXPECT_EQ(e.modelStates().size(), 2u);
  }
  {
    AIEngineRig r;
    r.prefs.setLocalModelID("gone");
    AIEngine& e = r.make();
    EXPECT_EQ(r.prefs.localModelID(), "gone") << "a stored id is kept, whatever it names";
    EXPECT_EQ(e.selectedModel()->id, "small") << "falls back to the first model";
  }
  {
    AIEngineRig r;
    r.catalog.clear();
    AIEngine& e = r.make();
    EXPECT_EQ(r.prefs.localModelID(), "");
    EXPECT_FALSE(e.selectedModel().has_value());
  }
  EXPECT_GT(AIEngine::physicalMemory(), 1ull << 26);
}

TEST(AIEngineRuntime, ThePreferenceNamesAnExecutableFileElsePathIsSearched) {
  AIEngineRig r;
  const auto program = r.fakeRuntime();
  const auto onPath = r.dir.path() / "path";
  std::filesystem::create_directories(onPath);
  std::filesystem::copy_file(program, onPath / "llama-server");
  ::setenv("PATH", ("/nonexistent:" + onPath.string()).c_str(), 1);
  std::filesystem::create_symlink(program, r.dir.path() / "link");
  std::filesystem::create_symlink(r.dir.path() / "missing", r.dir.path() / "dangling");
  std::ofstream(r.dir.path() / "plain") << "x";
  struct Case {
    std::string preference;
    std::filesystem::path expected;
  };
  const std::vector<Case> cases = {
      {program.string(), std::filesystem::canonical(program)},
      {(r.dir.path() / "link").string(), std::filesystem::canonical(program)},
      {"", std::filesystem::canonical(onPath / "llama-server")},
      {"bin/llama-server", std::filesystem::canonical(onPath / "llama-server")},
      {r.dir.path().string(), std::filesystem::canonical(onPath / "llama-server")},
      {(r.dir.path() / "dangling").string(), std::filesystem::canonical(onPath / "llama-server")},
      {(r.dir.path() / "plain").string(), std::filesystem::canonical(onPath / "llama-server")},
  };
  AIEngine& e = r.make();
  for (const Case& c : cases) {
    r.prefs.setLocalRuntime(QString::fromStdString(c.preference));
    ASSERT_TRUE(e.runtimeURL().has_value()) << c.preference;
    EXPECT_EQ(*e.runtimeURL(), c.expected) << c.preference;
  }
  ::setenv("PATH", "/nonexistent", 1);
  r.prefs.setLocalRuntime("");
  EXPECT_FALSE(e.runtimeURL().has_value());
}

TEST(AIEngineKeys, SavesReportTheKeyStoresSentenceAndKeepTheOldKey) {
  AIEngineRig r;
  AIEngine& e = r.make();
  EXPECT_FALSE(e.keySaved());
  e.saveKey("sk-first");
  ASSERT_TRUE(r.waitFor([&] { return e.keySaved(); }));
  EXPECT_EQ(e.keyError(), std::nullopt);

  r.keys->locked = true;
  e.saveKey("sk-second");
  ASSERT_TRUE(r.waitFor([&] { return e.keyError().has_value(); }));
  EXPECT_EQ(*e.keyError(), "The keyring refused the key (the keyring is locked).");
  EXPECT_TRUE(e.keySaved());
  EXPECT_EQ(r.keys->key(CloudProvider::anthropic), "sk-first");

  e.removeKey();
  r.settle();
  ASSERT_TRUE(r.waitFor([&] { return e.keyError().has_value(); }));
  EXPECT_TRUE(e.keySaved()) << "a refused removal leaves the key, and says so";

  r.keys->locked = false;
  e.saveKey("");
  ASSERT_TRUE(r.waitFor([&] { return !e.keySaved(); }));
  EXPECT_EQ(e.keyError(), std::nullopt);
  EXPECT_EQ(r.keys->key(CloudProvider::anthropic), std::nullopt);
}

TEST(AIEngineKeys, EachProviderHasItsOwnKey) {
  AIEngineRig r;
  r.keys->inner.setKey("sk-openai", CloudProvider::openAICompatible);
  AIEngine& e = r.make();
  EXPECT_FALSE(e.keySaved());
  r.prefs.setCloudProvider("openAICompatible");
  e.refreshKeyState();
  ASSERT_TRUE(r.waitFor([&] { return e.keySaved(); }));
}

TEST(AIEngineConsent, PreviewCutsAtFourThousandCharacters) {
  const std::string exact(4000, 'a');
  EXPECT_EQ(AIEngine::consentPreview(exact), exact);
  EXPECT_EQ(AIEngine::consentPreview(std::string(5000, 'b')), std::string(4000, 'b') + "\n\u2026");
  // A flag is one character of two code points: never cut in two.
  std::string flags;
  for (int i = 0; i < 4001; ++i) flags += "\U0001F1E9\U0001F1EA";
  const std::string cut = AIEngine::consentPreview(flags);
  EXPECT_EQ(cut.size(), 4000 * 8 + 4u);
  EXPECT_EQ(AIEngine::consentPreview(std::string(10'000'000, 'c')).size(), 4004u);
}
