#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <sstream>

#include "app/ai/AISettings.h"
#include "app/settings/Settings.h"
#include "core/settings/SettingsStore.h"
#include "support/TempDir.h"

using namespace vd;

namespace {

const ProviderDefaults& defaults() {
  static const ProviderDefaults d = ProviderDefaults::build();
  return d;
}

// What another process would read from the preferences file now.
const SettingsValue* stored(const SettingsStore& store, const char* key) { return store.get(key); }

void writeFile(const std::filesystem::path& folder, const std::string& text) {
  std::filesystem::create_directories(folder);
  std::ofstream(folder / SettingsStore::fileName) << text;
}

}  // namespace

TEST(AISettings, NoKeysGiveTheDefaultsAndTheAnthropicDefaultConfig) {
  test::TempDir dir;
  AISettings s(dir / "vandrel");
  EXPECT_EQ(s.engine(), "");
  EXPECT_EQ(s.localModelID(), "");
  EXPECT_EQ(s.cloudProvider(), "anthropic");
  EXPECT_EQ(s.cloudBase(), "");
  EXPECT_EQ(s.cloudModel(), "");
  EXPECT_FALSE(s.suggestLabels());
  EXPECT_EQ(s.localRuntime(), "");
  const CloudConfig c = s.cloudConfig();
  EXPECT_EQ(c.provider, CloudProvider::anthropic);
  EXPECT_EQ(c.baseURL, defaults().anthropicBase);
  EXPECT_EQ(c.model, "claude-haiku-5-5");
  EXPECT_FALSE(std::filesystem::exists(dir / "vandrel")) << "reading writes nothing";
}

TEST(AISettings, StoredValuesAndMistypedOnesReadByTheRules) {
  struct Case {
    const char* json;
    std::function<void(const AISettings&)> check;
  };
  const Case cases[] = {
      {R"({"ai.engine": "local", "ai.localModel": "qwen", "ai.cloudBase": " x ",
           "ai.cloudModel": "m", "ai.suggestLabels": true, "ai.localRuntime": "/opt/llama-server"})",
       [](const AISettings& s) {
         EXPECT_EQ(s.engine(), "local");
         EXPECT_EQ(s.localModelID(), "qwen");
         EXPECT_EQ(s.cloudBase(), " x ") << "kept as typed";
         EXPECT_EQ(s.cloudModel(), "m");
         EXPECT_TRUE(s.suggestLabels());
         EXPECT_EQ(s.localRuntime(), "/opt/llama-server");
       }},
      // A list or a table is no text; the texts take their defaults.
      {R"({"ai.engine": ["cloud"], "ai.cloudProvider": {"a": 1}, "ai.localRuntime": [false]})",
       [](const AISettings& s) {
         EXPECT_EQ(s.engine(), "");
         EXPECT_EQ(s.cloudProvider(), "anthropic");
         EXPECT_EQ(s.localRuntime(), "");
       }},
      // A number reads as its text.
      {R"({"ai.localModel": 7})", [](const AISettings& s) { EXPECT_EQ(s.localModelID(), "7"); }},
      {R"({"ai.suggestLabels": "yes"})", [](const AISettings& s) { EXPECT_TRUE(s.suggestLabels()); }},
      {R"({"ai.suggestLabels": 1})", [](const AISettings& s) { EXPECT_TRUE(s.suggestLabels()); }},
      {R"({"ai.suggestLabels": "no"})", [](const AISettings& s) { EXPECT_FALSE(s.suggestLabels()); }},
      {R"({"ai.suggestLabels": [true]})", [](const AISettings& s) { EXPECT_FALSE(s.suggestLabels()); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.json);
    test::TempDir dir;
    writeFile(dir.path(), c.json);
    AISettings s(dir.path());
    c.check(s);
  }
}

TEST(AISettings, ProviderTextPicksTheConfigOnlyWhenExact) {
  const struct {
    const char* stored;
    CloudProvider expected;
  } cases[] = {
      {"openAICompatible", CloudProvider::openAICompatible},
      {"OpenAICompatible", CloudProvider::anthropic},
      {"openAICompatible ", CloudProvider::anthropic},
      {"gemini", CloudProvider::anthropic},
      {"", CloudProvider::anthropic},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.stored);
    test::TempDir dir;
    writeFile(dir.path(), std::string(R"({"ai.cloudProvider": ")") + c.stored + "\"}");
    AISettings s(dir.path());
    EXPECT_EQ(s.cloudProvider(), c.stored) << "the stored text stands";
    EXPECT_EQ(s.cloudConfig().provider, c.expected);
  }
}

TEST(AISettings, BlankAddressOrModelTakesTheDefaultAndSpacesAroundGo) {
  const struct {
    const char* provider;
    const char* base;
    const char* model;
    std::string wantBase;
    std::string wantModel;
  } cases[] = {
      {"anthropic", "   ", " claude-x ", defaults().anthropicBase, "claude-x"},
      {"anthropic", "\t \t", "\t", defaults().anthropicBase, "claude-haiku-5-5"},
      {"anthropic", " \n ", "", defaults().anthropicBase, "claude-haiku-5-5"},
      {"openAICompatible", "", "", defaults().openAIBase, "gpt-6-luna"},
      {"openAICompatible", "\thttp://127.0.0.1:8080 ", "llama", "http://127.0.0.1:8080", "llama"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.provider) + "|" + c.base + "|" + c.model);
    test::TempDir dir;
    AISettings s(dir.path());
    s.setCloudProvider(c.provider);
    s.setCloudBase(c.base);
    s.setCloudModel(c.model);
    const CloudConfig cfg = s.cloudConfig();
    EXPECT_EQ(cfg.baseURL, c.wantBase);
    EXPECT_EQ(cfg.model, c.wantModel);
    EXPECT_EQ(s.cloudBase(), c.base) << "kept as typed";
  }
}

TEST(AISettings, EverySetIsOnDiskAtOnceAndNotifiedAlsoWhenUnchanged) {
  test::TempDir dir;
  AISettings s(dir.path());
  const struct {
    const char* key;
    std::function<void()> set;
    void (AISettings::*signal)();
    SettingsValue want;
  } cases[] = {
      {AISettings::engineKey, [&] { s.setEngine("cloud"); }, &AISettings::engineChanged, "cloud"},
      {AISettings::localModelKey, [&] { s.setLocalModelID("m1"); }, &AISettings::localModelIDChanged, "m1"},
      {AISettings::cloudProviderKey, [&] { s.setCloudProvider("openAICompatible"); },
       &AISettings::cloudProviderChanged, "openAICompatible"},
      {AISettings::cloudBaseKey, [&] { s.setCloudBase(" a "); }, &AISettings::cloudBaseChanged, " a "},
      {AISettings::cloudModelKey, [&] { s.setCloudModel(""); }, &AISettings::cloudModelChanged, ""},
      {AISettings::suggestLabelsKey, [&] { s.setSuggestLabels(true); }, &AISettings::suggestLabelsChanged, true},
      {AISettings::suggestLabelsKey, [&] { s.setSuggestLabels(false); }, &AISettings::suggestLabelsChanged,
       false},
      {AISettings::localRuntimeKey, [&] { s.setLocalRuntime("/usr/bin/llama-server"); },
       &AISettings::localRuntimeChanged, "/usr/bin/llama-server"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.key);
    for (int round = 0; round < 2; ++round) {
      int told = 0;
      const auto conn = QObject::connect(&s, c.signal, [&] { ++told; });
      c.set();
      QObject::disconnect(conn);
      EXPECT_EQ(told, 1) << "round " << round;
      SettingsStore disk(dir.path());
      ASSERT_NE(stored(disk, c.key), nullptr) << "an empty text is written too";
      EXPECT_EQ(*stored(disk, c.key), c.want);
    }
  }
  AISettings fresh(dir.path());
  EXPECT_EQ(fresh.engine(), "cloud");
  EXPECT_EQ(fresh.cloudProvider(), "openAICompatible");
  EXPECT_EQ(fresh.cloudBase(), " a ");
  EXPECT_FALSE(fresh.suggestLabels());
  EXPECT_EQ(fresh.localRuntime(), "/usr/bin/llama-server");
}

TEST(AISettings, SuggestLabelsSetTrueIsReadByAFreshObject) {
  test::TempDir dir;
  {
    AISettings s(dir.path());
    s.setSuggestLabels(true);
  }
  AISettings fresh(dir.path());
  EXPECT_TRUE(fresh.suggestLabels());
}

TEST(AISettings, SharesTheFileWithTheApplicationPreferences) {
  test::TempDir dir;
  Settings app(dir.path());
  AISettings ai(dir.path());
  app.setSecretHours(12);
  ai.setEngine("local");
  app.setAiEnabled(true);
  ai.setCloudModel("m");

  Settings appAgain(dir.path());
  AISettings aiAgain(dir.path());
  EXPECT_EQ(appAgain.secretHours(), 12);
  EXPECT_TRUE(appAgain.aiEnabled());
  EXPECT_EQ(aiAgain.engine(), "local");
  EXPECT_EQ(aiAgain.cloudModel(), "m");
}

TEST(AISettings, ChangesFromOutsideAreSeenOnlyByAFreshObject) {
  test::TempDir dir;
  AISettings s(dir.path());
  {
    SettingsStore other(dir.path());
    (void)other.set(AISettings::engineKey, std::string("apple"));
  }
  EXPECT_EQ(s.engine(), "");
  s.setCloudModel("m");
  EXPECT_EQ(s.engine(), "") << "never reloaded";
  AISettings fresh(dir.path());
  EXPECT_EQ(fresh.engine(), "apple") << "the other writer's key survives our write";
  EXPECT_EQ(fresh.cloudModel(), "m");
}
