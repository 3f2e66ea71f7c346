#include "app/launch/LoginItemLaunch.h"

#include <gtest/gtest.h>

#include "app/settings/Settings.h"
#include "platform/fake/FakeLoginItem.h"
#include "platform/x11/XdgLoginItem.h"
#include "support/TempDir.h"

namespace vd {
namespace {

namespace fs = std::filesystem;

// Two launches over the same preferences and autostart folder, as a user
// sees them.
struct Launches {
  test::TempDir dir;
  std::vector<std::string> logged;

  XdgLoginItem item() {
    return XdgLoginItem({dir / "config", {dir / "xdg"}, fs::read_symlink("/proc/self/exe")},
                        [this](std::string_view line) { logged.emplace_back(line); });
  }
  void launch(LoginItem& item) {
    Settings settings(dir / "data");
    LoginItemLaunch::applyDefaultOnLaunch(item, settings, [this](const std::string& l) { logged.push_back(l); });
  }
  fs::path entry() const { return dir / "config" / "autostart" / XdgLoginItem::kFileName; }
};

TEST(LoginItemLaunch, FirstLaunchSwitchesOnOnceAndTheSecondChangesNothing) {
  Launches l;
  XdgLoginItem item = l.item();
  l.launch(item);
  EXPECT_EQ(l.logged, std::vector<std::string>{"login item: switched on by default, state on"});
  ASSERT_TRUE(fs::exists(l.entry()));
  EXPECT_TRUE(Settings(l.dir / "data").loginItemDefaulted());

  // The user switches it off; the next launch leaves that alone.
  item.set(false);
  l.launch(item);
  EXPECT_EQ(l.logged.size(), 1u);
  EXPECT_FALSE(fs::exists(l.entry()));
}

TEST(LoginItemLaunch, OnboardedUsersAreNeverSwitchedOn) {
  Launches l;
  Settings(l.dir / "data").setOnboarded(true);
  FakeLoginItem item;
  l.launch(item);
  EXPECT_TRUE(item.calls.empty());
  EXPECT_TRUE(l.logged.empty());
  EXPECT_TRUE(Settings(l.dir / "data").loginItemDefaulted());
}

TEST(LoginItemLaunch, ARefusedSwitchIsLoggedWithTheStateThatHoldsAndNotRetried) {
  Launches l;
  FakeLoginItem item;
  item.refusal = "Permission denied";
  l.launch(item);
  EXPECT_EQ(item.logged, std::vector<std::string>{"launch at login failed: Permission denied"});
  EXPECT_EQ(l.logged, std::vector<std::string>{"login item: switched on by default, state off"});
  l.launch(item);
  EXPECT_EQ(item.calls.size(), 1u);
}

}  // namespace
}  // namespace vd
