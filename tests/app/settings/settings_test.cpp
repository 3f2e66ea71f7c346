#include <gtest/gtest.h>

#include <QDateTime>

#include <fstream>

#include "app/settings/Settings.h"
#include "support/TempDir.h"

using namespace vd;

namespace {

int countSignal(Settings& s, void (Settings::*signal)(), const std::function<void()>& action) {
  int n = 0;
  const auto c = QObject::connect(&s, signal, [&] { ++n; });
  action();
  QObject::disconnect(c);
  return n;
}

}  // namespace

TEST(Settings, FreshUserHasDefaultsAndAnEmptyStore) {
  test::TempDir dir;
  Settings s(dir / "vandrel");
  EXPECT_EQ(s.secretHours(), 24);
  EXPECT_TRUE(s.dontSaveSecrets());
  EXPECT_EQ(s.codeSeconds(), 60);
  EXPECT_TRUE(s.wipeSecretsFromClipboard());
  EXPECT_TRUE(s.cleanLinks());
  EXPECT_TRUE(s.closeAfterPaste());
  EXPECT_FALSE(s.notchPopup());
  EXPECT_EQ(s.appearance(), "system");
  EXPECT_TRUE(s.retentionDays().isEmpty());
  EXPECT_TRUE(s.snippetsEnabled());
  EXPECT_EQ(s.snippetPrefix(), ";");
  EXPECT_FALSE(s.pausedUntil().isValid());
  EXPECT_EQ(s.hotkeys().value("window").toString(), "ctrl+V");
  EXPECT_FALSE(s.loginItemDefaulted());
  EXPECT_FALSE(s.onboarded());
  EXPECT_FALSE(s.lastBackup().isValid());
  EXPECT_FALSE(s.aiEnabled());
  EXPECT_EQ(s.dropFrom(), "notch");
  EXPECT_FALSE(s.cliEnabled());
  EXPECT_TRUE(s.ignoredApps().contains("org.keepassxc.KeePassXC"));
  EXPECT_EQ(s.defaultHotkeysMap(), s.hotkeys());
  EXPECT_FALSE(std::filesystem::exists(dir / "vandrel"));
}

TEST(Settings, EverySetIsOnDiskAndNotifiedAtOnce) {
  test::TempDir dir;
  Settings s(dir.path());
  EXPECT_EQ(countSignal(s, &Settings::secretHoursChanged, [&] { s.setSecretHours(12); }), 1);
  EXPECT_EQ(countSignal(s, &Settings::secretHoursChanged, [&] { s.setSecretHours(12); }), 1)
      << "also when unchanged";
  EXPECT_EQ(countSignal(s, &Settings::cleanLinksChanged, [&] { s.setCleanLinks(false); }), 1);
  s.setIgnoredApps({"b.app", "a.app"});
  s.setDontSaveSecrets(false);
  s.setCodeSeconds(45);
  s.setWipeSecretsFromClipboard(false);
  s.setCloseAfterPaste(false);
  s.setNotchPopup(true);
  s.setAppearance("dark");
  s.setRetentionDays(QVariantMap{{"Text", 30}, {"Images", 7}});
  s.setSnippetsEnabled(false);
  s.setSnippetPrefix("//");
  s.setLoginItemDefaulted(true);
  s.setOnboarded(true);
  s.setLastBackup(std::optional<Date>(1700000000.5));
  s.setAiEnabled(true);
  s.setDropFrom("top");
  s.setCliEnabled(true);
  auto keys = s.hotkeys();
  keys["snap"] = "ctrl+opt+S";  // the old default, chosen on purpose
  s.setHotkeys(keys);

  // Another instance over the same folder reads every value back.
  const Settings again(dir.path());
  Preferences expected = s.values();
  expected.hotkeys = HotkeyDefaults::current();
  EXPECT_EQ(again.values(), expected);
  EXPECT_EQ(again.ignoredApps(), (QStringList{"b.app", "a.app"}));
  EXPECT_EQ(again.secretHours(), 12);
  EXPECT_FALSE(again.cleanLinks());
  EXPECT_EQ(again.retentionDays(), (QVariantMap{{"Images", 7}, {"Text", 30}}));
  EXPECT_EQ(again.values().lastBackup, 1700000000.5);
  EXPECT_EQ(again.lastBackup().toMSecsSinceEpoch(), 1700000000500);
  EXPECT_EQ(again.dropFrom(), "top");
  // The stored legacy text is migrated again on reading, as at every start.
  EXPECT_EQ(again.hotkeys().value("snap").toString(), "shift+cmd+2");
}

TEST(Settings, PauseAndIsPaused) {
  test::TempDir dir;
  Date now = 1000;
  Settings s(dir.path(), [&] { return now; });
  EXPECT_FALSE(s.isPaused());
  EXPECT_EQ(countSignal(s, &Settings::pausedUntilChanged,
                        [&] { s.setPausedUntil(std::optional<Date>(1060)); }),
            1);
  EXPECT_TRUE(s.isPaused());
  now = 1060;
  EXPECT_FALSE(s.isPaused()) << "not paused at the very end";
  EXPECT_TRUE(SettingsStore(dir.path()).get(PreferenceKeys::pausedUntil));

  s.setPausedUntil(QDateTime());
  EXPECT_FALSE(s.pausedUntil().isValid());
  EXPECT_EQ(SettingsStore(dir.path()).get(PreferenceKeys::pausedUntil), nullptr);

  s.setPausedUntil(QDateTime::fromSecsSinceEpoch(2000, Qt::UTC));
  EXPECT_EQ(Settings(dir.path()).values().pausedUntil, 2000.0);
}

TEST(Settings, MistypedValuesReadAsDefaults) {
  test::TempDir dir;
  std::ofstream(dir / "settings.json")
      << R"({"secretHours": "12", "dontSaveSecrets": 2, "aiEnabled": 2, "codeSeconds": 12.5,
            "ignoredApps": ["a", 3], "retention": {"@table": {"Text": 3, "Links": "x"}},
            "appearance": 5, "hotkeys": {"@table": {"window": "ctrl+opt+P", "paste": "x"}}})";
  const Settings s(dir.path());
  EXPECT_EQ(s.secretHours(), 24);
  EXPECT_TRUE(s.dontSaveSecrets());
  EXPECT_TRUE(s.aiEnabled());
  EXPECT_EQ(s.codeSeconds(), 60);
  EXPECT_EQ(s.values().ignoredApps, Preferences::defaultIgnoredApps());
  EXPECT_TRUE(s.retentionDays().isEmpty());
  EXPECT_EQ(s.appearance(), "5");
  EXPECT_EQ(s.values().hotkeys, HotkeyDefaults::current());
}

TEST(Settings, SharedIsTheInstalledInstance) {
  test::TempDir dir;
  {
    Settings mine(dir.path());
    Settings::installShared(&mine);
    EXPECT_EQ(&Settings::shared(), &mine);
  }
  // A destroyed instance is never handed out.
  Settings other(dir.path());
  Settings::installShared(&other);
  EXPECT_EQ(&Settings::shared(), &other);
  Settings::installShared(nullptr);
}
