#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>

#include "core/settings/Preferences.h"
#include "core/settings/SettingsStore.h"
#include "support/FaultyFileSystem.h"

using namespace vd;
namespace fs = std::filesystem;
using List = SettingsValue::List;
using Table = SettingsValue::Table;

namespace {

class TempFolder {
 public:
  TempFolder() {
    char tmpl[] = "/tmp/vd-settings-XXXXXX";
    path_ = ::mkdtemp(tmpl);
  }
  ~TempFolder() { fs::remove_all(path_); }
  const fs::path& path() const { return path_; }

 private:
  fs::path path_;
};

std::string slurp(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

void spit(const fs::path& p, const std::string& text) {
  std::ofstream(p, std::ios::binary) << text;
}

// Stores one value, then reads the preferences back through a store opened
// afresh, so every value has made the trip through the file.
Preferences readBack(const std::string& key, const SettingsValue& value) {
  TempFolder dir;
  SettingsStore(dir.path()).set(key, value);
  return Preferences::read(SettingsStore(dir.path()));
}

}  // namespace

TEST(SettingsStore, AFreshUserReadsDefaultsAndWritesNothing) {
  TempFolder dir;
  const fs::path folder = dir.path() / "vandrel";
  SettingsStore store(folder);
  const Preferences p = Preferences::read(store);
  EXPECT_EQ(p, Preferences{});
  EXPECT_FALSE(fs::exists(folder));

  EXPECT_EQ(p.ignoredApps, Preferences::defaultIgnoredApps());
  EXPECT_TRUE(std::is_sorted(p.ignoredApps.begin(), p.ignoredApps.end()));
  EXPECT_EQ(p.hotkeys, HotkeyDefaults::current());
  EXPECT_EQ(p.appearance, "system");
  EXPECT_EQ(p.dropFrom, "notch");
  EXPECT_EQ(p.snippetPrefix, ";");
  EXPECT_TRUE(p.retentionDays.empty());
}

TEST(SettingsStore, ReadingRules) {
  namespace K = PreferenceKeys;
  struct Case {
    const char* name;
    const char* key;
    SettingsValue stored;
    std::function<bool(const Preferences&)> expect;
  };
  const auto defaults = Preferences::defaultIgnoredApps();
  const std::vector<Case> cases = {
      // A: strict Boolean.
      {"A bool", K::dontSaveSecrets, false, [](auto& p) { return !p.dontSaveSecrets; }},
      {"A number 0", K::cleanLinks, 0, [](auto& p) { return !p.cleanLinks; }},
      {"A number 1.0", K::notchPopup, 1.0, [](auto& p) { return p.notchPopup; }},
      {"A number 2", K::dontSaveSecrets, 2, [](auto& p) { return p.dontSaveSecrets; }},
      {"A text", K::wipeSecretsFromClipboard, "NO",
       [](auto& p) { return p.wipeSecretsFromClipboard; }},
      {"A wrong key name", "wipeSecretsFromClipboard", false,
       [](auto& p) { return p.wipeSecretsFromClipboard; }},
      // B: loose Boolean.
      {"B number 2", K::aiEnabled, 2, [](auto& p) { return p.aiEnabled; }},
      {"B number 0.0", K::onboarded, 0.0, [](auto& p) { return !p.onboarded; }},
      {"B text YES", K::cliEnabled, "YES", [](auto& p) { return p.cliEnabled; }},
      {"B text 0", K::cliEnabled, " 007", [](auto& p) { return p.cliEnabled; }},
      {"B text no", K::loginItemDefaulted, "no", [](auto& p) { return !p.loginItemDefaulted; }},
      {"B list", K::aiEnabled, List{true}, [](auto& p) { return !p.aiEnabled; }},
      // C: integer.
      {"C integer", K::secretHours, 12, [](auto& p) { return p.secretHours == 12; }},
      {"C 12.0", K::secretHours, 12.0, [](auto& p) { return p.secretHours == 12; }},
      {"C 12.5", K::secretHours, 12.5, [](auto& p) { return p.secretHours == 24; }},
      {"C text 12", K::secretHours, "12", [](auto& p) { return p.secretHours == 24; }},
      {"C negative kept", K::codeSeconds, -5, [](auto& p) { return p.codeSeconds == -5; }},
      {"C beyond int", K::codeSeconds, std::int64_t{1} << 40,
       [](auto& p) { return p.codeSeconds == 60; }},
      {"C date", K::codeSeconds, SettingsDate{30}, [](auto& p) { return p.codeSeconds == 60; }},
      // D: text.
      {"D text", K::appearance, "dark", [](auto& p) { return p.appearance == "dark"; }},
      {"D number", K::snippetPrefix, 42, [](auto& p) { return p.snippetPrefix == "42"; }},
      {"D real", K::snippetPrefix, 2.5, [](auto& p) { return p.snippetPrefix == "2.5"; }},
      {"D list", K::dropFrom, List{"top"}, [](auto& p) { return p.dropFrom == "notch"; }},
      {"D unknown word kept", K::dropFrom, "cursor", [](auto& p) { return p.dropFrom == "cursor"; }},
      // E: list of texts.
      {"E list", K::ignoredApps, List{"b.app", "a.app"},
       [](auto& p) { return p.ignoredApps == std::vector<std::string>{"b.app", "a.app"}; }},
      {"E empty", K::ignoredApps, List{}, [](auto& p) { return p.ignoredApps.empty(); }},
      {"E holding a number", K::ignoredApps, List{"a.app", 3},
       [&](auto& p) { return p.ignoredApps == defaults; }},
      {"E a text", K::ignoredApps, "a.app", [&](auto& p) { return p.ignoredApps == defaults; }},
      // F: date.
      {"F date", K::pausedUntil, SettingsDate{1.7e9},
       [](auto& p) { return p.pausedUntil == 1.7e9; }},
      {"F number", K::lastBackup, 1.7e9, [](auto& p) { return !p.lastBackup; }},
      {"F text", K::lastBackup, "2024-01-01", [](auto& p) { return !p.lastBackup; }},
      // G: table of integers.
      {"G table", K::retentionDays, Table{{"Text", 30}, {"Images", 7.0}},
       [](auto& p) { return p.retentionDays == std::map<std::string, int>{{"Text", 30}, {"Images", 7}}; }},
      {"G one text spoils all", K::retentionDays, Table{{"Text", 30}, {"Links", "7"}},
       [](auto& p) { return p.retentionDays.empty(); }},
      {"G one fraction spoils all", K::retentionDays, Table{{"Text", 30}, {"Files", 1.5}},
       [](auto& p) { return p.retentionDays.empty(); }},
      {"G a list", K::retentionDays, List{30}, [](auto& p) { return p.retentionDays.empty(); }},
      // H: shortcut table through the migration.
      {"H own choice", K::hotkeys, Table{{"window", "ctrl+opt+W"}, {"paste", "ctrl+X"}},
       [](auto& p) {
         auto t = HotkeyDefaults::current();
         t["window"] = "ctrl+opt+W";
         return p.hotkeys == t;
       }},
      {"H legacy", K::hotkeys, Table{{"window", "opt+ctrl+P"}},
       [](auto& p) { return p.hotkeys == HotkeyDefaults::current(); }},
      {"H a number inside", K::hotkeys, Table{{"window", "ctrl+opt+W"}, {"snap", 5}},
       [](auto& p) { return p.hotkeys == HotkeyDefaults::current(); }},
      {"H a list", K::hotkeys, List{"ctrl+opt+W"},
       [](auto& p) { return p.hotkeys == HotkeyDefaults::current(); }},
  };
  for (const auto& c : cases) {
    const Preferences p = readBack(c.key, c.stored);
    EXPECT_TRUE(c.expect(p)) << c.name;
  }
}

TEST(SettingsStore, EveryKindSurvivesTheFile) {
  const std::map<std::string, SettingsValue> values = {
      {"bool", true},
      {"int", std::int64_t{-9007199254740993}},
      {"real", 12.0},
      {"text", "caf\u00e9 \"quoted\"\n"},
      {"list", List{"a", 1, 2.5, false, SettingsDate{3}, List{}, Table{}}},
      {"table", Table{{"@date", "not a date"}, {"@table", 1}, {"", Table{{"x", "y"}}}}},
      {"date", SettingsDate{1700000000.25}},
  };
  const auto decoded = SettingsStore::decode(SettingsStore::encode(values));
  ASSERT_TRUE(decoded);
  EXPECT_EQ(*decoded, values);
  // 12.0 stays a real number, not an integer, so it still reads as 12
  // under the integer rule but is told apart from a stored integer.
  EXPECT_NE(decoded->at("real").as<double>(), nullptr);
}

TEST(SettingsStore, WritesThroughAtOnce) {
  TempFolder dir;
  SettingsStore store(dir.path() / "vandrel");
  EXPECT_FALSE(store.set(PreferenceKeys::secretHours, 12));
  // On disk before set() returned: another reader sees it.
  EXPECT_EQ(*SettingsStore(store.folder()).get(PreferenceKeys::secretHours), SettingsValue(12));
  EXPECT_EQ(fs::status(store.file()).permissions() & fs::perms::all,
            fs::perms::owner_read | fs::perms::owner_write);
  EXPECT_EQ(fs::status(store.folder()).permissions() & fs::perms::all, fs::perms::owner_all);

  EXPECT_FALSE(store.set(PreferenceKeys::pausedUntil, SettingsDate{5}));
  EXPECT_FALSE(store.remove(PreferenceKeys::pausedUntil));
  const SettingsStore again(store.folder());
  EXPECT_EQ(again.get(PreferenceKeys::pausedUntil), nullptr);
  EXPECT_NE(again.get(PreferenceKeys::secretHours), nullptr);
  // No temporary file is left behind.
  int files = 0;
  for (const auto& e : fs::directory_iterator(store.folder())) {
    (void)e;
    ++files;
  }
  EXPECT_EQ(files, 1);
}

TEST(SettingsStore, ADamagedFileReadsAsDefaultsAndIsKeptAside) {
  for (const std::string& damaged :
       {std::string("{\"secretHours\": 12,"), std::string("[1, 2]"), std::string("\xff\xfe"),
        std::string("")}) {
    TempFolder dir;
    const fs::path file = dir.path() / SettingsStore::fileName;
    spit(file, damaged);
    {
      SettingsStore store(dir.path());
      EXPECT_TRUE(store.openedDamaged());
      EXPECT_EQ(Preferences::read(store), Preferences{});
    }
    EXPECT_EQ(slurp(file), damaged) << "left alone until the next write";

    SettingsStore store(dir.path());
    EXPECT_FALSE(store.set(PreferenceKeys::onboarded, true));
    EXPECT_TRUE(Preferences::read(SettingsStore(dir.path())).onboarded);
    int aside = 0;
    for (const auto& e : fs::directory_iterator(dir.path())) {
      const std::string name = e.path().filename().string();
      if (name.starts_with("settings.json.unreadable-")) {
        ++aside;
        EXPECT_EQ(slurp(e.path()), damaged);
      }
    }
    EXPECT_EQ(aside, 1);
  }
}

// Nesting is limited to 64 levels, the top-level object counting as one:
// a deeper file is damaged like any unreadable one.
TEST(SettingsStore, NestingDeeperThanTheLimitIsDamaged) {
  auto nested = [](int arrays) {
    return "{\"secretHours\": 12, \"deep\": " + std::string(arrays, '[') + std::string(arrays, ']') + "}";
  };
  struct Case {
    int arrays;
    bool damaged;
  } cases[] = {{62, false}, {63, false}, {64, true}, {200, true}};
  for (const auto& c : cases) {
    TempFolder dir;
    spit(dir.path() / SettingsStore::fileName, nested(c.arrays));
    SettingsStore store(dir.path());
    EXPECT_EQ(store.openedDamaged(), c.damaged) << c.arrays;
    EXPECT_EQ(Preferences::read(store).secretHours, c.damaged ? 24 : 12) << c.arrays;
    EXPECT_EQ(store.get("deep") != nullptr, !c.damaged) << c.arrays;
  }

  // Deep enough to overflow the stack of a reader that recurses per level;
  // run apart so a crash fails this test alone.
  auto deepFile = [&] {
    TempFolder dir;
    const std::string text = nested(50'000);
    spit(dir.path() / SettingsStore::fileName, text);
    bool ok = true;
    {
      SettingsStore store(dir.path());
      ok = store.openedDamaged() && Preferences::read(store) == Preferences{};
      ok = ok && !store.set(PreferenceKeys::onboarded, true);
    }
    SettingsStore again(dir.path());
    ok = ok && !again.openedDamaged() && Preferences::read(again).onboarded;
    int aside = 0;
    for (const auto& e : fs::directory_iterator(dir.path()))
      if (e.path().filename().string().starts_with("settings.json.unreadable-")) aside += slurp(e.path()) == text;
    return ok && aside == 1 ? 0 : 1;
  };
  EXPECT_EXIT(std::exit(deepFile()), ::testing::ExitedWithCode(0), "");
}

TEST(SettingsStore, AValueOfUnknownShapeReadsAsMissing) {
  TempFolder dir;
  spit(dir.path() / SettingsStore::fileName,
       "{\"secretHours\": {\"odd\": 1}, \"codeSeconds\": 30, \"dropFrom\": null}");
  SettingsStore store(dir.path());
  EXPECT_FALSE(store.openedDamaged());
  const Preferences p = Preferences::read(store);
  EXPECT_EQ(p.secretHours, 24);
  EXPECT_EQ(p.codeSeconds, 30);
  EXPECT_EQ(p.dropFrom, "notch");
}

// A reader in another process sees either the old or the new file, never
// a part of one, while the file is being rewritten as fast as possible.
TEST(SettingsStore, AnotherProcessNeverSeesATornFile) {
  TempFolder dir;
  SettingsStore(dir.path()).set("seed", 0);
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    SettingsStore writer(dir.path());
    for (int i = 0; i < 60; ++i) {
      writer.set("big", std::string(20'000 + i, static_cast<char>('a' + i % 26)));
      writer.set("count", i);
    }
    ::_exit(0);
  }
  int reads = 0;
  bool torn = false;
  int status = 0;
  while (::waitpid(child, &status, WNOHANG) == 0) {
    const SettingsStore reader(dir.path());
    torn = torn || reader.openedDamaged();
    ++reads;
  }
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  EXPECT_FALSE(torn) << "after " << reads << " reads";
  const SettingsStore last(dir.path());
  EXPECT_EQ(*last.get("count"), SettingsValue(59));
}

TEST(SettingsStore, Folder) {
  const auto env = [](std::map<std::string, std::string> vars) {
    return [vars](const char* name) -> std::optional<std::string> {
      const auto it = vars.find(name);
      if (it == vars.end()) return std::nullopt;
      return it->second;
    };
  };
  EXPECT_EQ(SettingsStore::folderFor(env({{"XDG_CONFIG_HOME", "/x/conf"}, {"HOME", "/h"}})),
            fs::path("/x/conf/vandrel"));
  EXPECT_EQ(SettingsStore::folderFor(env({{"XDG_CONFIG_HOME", "rel"}, {"HOME", "/h"}})),
            fs::path("/h/.config/vandrel"));
  EXPECT_EQ(SettingsStore::folderFor(env({{"HOME", "/h"}})), fs::path("/h/.config/vandrel"));
}

TEST(Preferences, IsPaused) {
  EXPECT_FALSE(Preferences::isPaused(std::nullopt, 100));
  EXPECT_FALSE(Preferences::isPaused(100.0, 100));
  EXPECT_TRUE(Preferences::isPaused(100.5, 100));
  EXPECT_FALSE(Preferences::isPaused(99.0, 100));
}

TEST(SettingsStore, AFailedWriteLeavesTheOldFileAndKeepsTheValue) {
  using Step = test::FaultyFileSystem::Step;
  for (const Step step : {Step::createTemp, Step::write, Step::sync, Step::rename}) {
    TempFolder dir;
    SettingsStore(dir.path()).set("codeSeconds", 30);
    const std::string before = slurp(dir.path() / SettingsStore::fileName);
    auto faulty = std::make_shared<test::FaultyFileSystem>();
    SettingsStore store(dir.path(), faulty);
    faulty->failAt(step, ENOSPC);
    EXPECT_TRUE(store.set("codeSeconds", 90));
    EXPECT_EQ(*store.get("codeSeconds"), SettingsValue(90));
    EXPECT_EQ(slurp(dir.path() / SettingsStore::fileName), before);
    faulty->failAt(Step::close, 0);  // error 0 is no error: back to normal
    EXPECT_FALSE(store.set("secretHours", 5));
    const SettingsStore reread(dir.path());
    EXPECT_EQ(*reread.get("codeSeconds"), SettingsValue(90));
    EXPECT_EQ(*reread.get("secretHours"), SettingsValue(5));
  }
}

TEST(SettingsStore, ADamagedFileIsNeverReplacedBeforeItIsAside) {
  TempFolder dir;
  spit(dir.path() / SettingsStore::fileName, "{ broken");
  auto faulty = std::make_shared<test::FaultyFileSystem>();
  SettingsStore store(dir.path(), faulty);
  faulty->failAt(test::FaultyFileSystem::Step::rename);
  EXPECT_TRUE(store.set("onboarded", true));
  EXPECT_EQ(slurp(dir.path() / SettingsStore::fileName), "{ broken");
  EXPECT_EQ(faulty->calls(test::FaultyFileSystem::Step::createTemp), 0);
}

TEST(SettingsStore, StoresOverOneFolderKeepEachOthersKeys) {
  TempFolder dir;
  SettingsStore preferences(dir.path());
  SettingsStore ai(dir.path());
  preferences.set("secretHours", 12);
  ai.set("ai.engine", "local");
  preferences.set("onboarded", true);
  ai.remove("ai.engine");
  ai.set("ai.model", "small");
  const SettingsStore reread(dir.path());
  EXPECT_EQ(*reread.get("secretHours"), SettingsValue(12));
  EXPECT_EQ(*reread.get("onboarded"), SettingsValue(true));
  EXPECT_EQ(*reread.get("ai.model"), SettingsValue("small"));
  EXPECT_EQ(reread.get("ai.engine"), nullptr);
  // A key changed on disk by someone else is not seen, and stays until
  // this store sets that key itself.
  EXPECT_EQ(preferences.get("ai.model"), nullptr);
  ai.set("secretHours", 48);
  preferences.set("cleanLinks", false);
  EXPECT_EQ(*SettingsStore(dir.path()).get("secretHours"), SettingsValue(48));
  preferences.set("secretHours", 12);
  EXPECT_EQ(*SettingsStore(dir.path()).get("secretHours"), SettingsValue(12));
}
