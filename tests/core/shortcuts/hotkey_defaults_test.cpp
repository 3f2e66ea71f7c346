#include <gtest/gtest.h>

#include "core/shortcuts/HotkeyDefaults.h"

using namespace vd;

namespace {

HotkeyTable currentWith(const std::string& action, const std::string& text) {
  HotkeyTable t = HotkeyDefaults::current();
  t[action] = text;
  return t;
}

}  // namespace

TEST(HotkeyDefaults, Tables) {
  const HotkeyTable current = {{"window", "ctrl+V"},         {"wheel", "ctrl+shift+V"},
                               {"queueCopy", "ctrl+cmd+C"},  {"queuePaste", "ctrl+cmd+V"},
                               {"snap", "shift+cmd+2"}};
  const HotkeyTable legacy = {{"window", "ctrl+opt+P"},     {"wheel", "ctrl+shift+V"},
                              {"queueCopy", "ctrl+opt+C"},  {"queuePaste", "ctrl+opt+V"},
                              {"snap", "ctrl+opt+S"}};
  EXPECT_EQ(HotkeyDefaults::current(), current);
  EXPECT_EQ(HotkeyDefaults::legacy(), legacy);
}

TEST(HotkeyDefaults, Migrate) {
  struct Case {
    const char* name;
    std::optional<HotkeyTable> stored;
    HotkeyTable expected;
  };
  const HotkeyTable current = HotkeyDefaults::current();
  const std::vector<Case> cases = {
      {"no table", std::nullopt, current},
      {"empty table", HotkeyTable{}, current},
      {"legacy window in another order", HotkeyTable{{"window", "opt+ctrl+P"}}, current},
      {"legacy with an empty part", HotkeyTable{{"window", "ctrl++opt+P"}}, current},
      {"legacy snap upper-cased", HotkeyTable{{"snap", "CTRL+OPT+S"}}, current},
      {"legacy wheel equals current", HotkeyTable{{"wheel", "ctrl+shift+V"}}, current},
      {"own choice kept as stored", HotkeyTable{{"window", "ctrl+opt+W"}},
       currentWith("window", "ctrl+opt+W")},
      {"own choice not normalised", HotkeyTable{{"queueCopy", "OPT+shift+c"}},
       currentWith("queueCopy", "OPT+shift+c")},
      {"current default survives", HotkeyTable{{"window", "ctrl+V"}}, current},
      {"unknown action dropped", HotkeyTable{{"paste", "ctrl+opt+X"}}, current},
      {"the other platform's window default is a choice",
       HotkeyTable{{"window", "shift+cmd+V"}}, currentWith("window", "shift+cmd+V")},
      {"empty text is a choice", HotkeyTable{{"snap", ""}}, currentWith("snap", "")},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(HotkeyDefaults::migrate(c.stored), c.expected) << c.name;
  }
}

TEST(HotkeyDefaults, MigrateEveryLegacyEntryAtOnce) {
  EXPECT_EQ(HotkeyDefaults::migrate(HotkeyDefaults::legacy()), HotkeyDefaults::current());
}
