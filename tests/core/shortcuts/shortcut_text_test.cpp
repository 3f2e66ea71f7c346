#include "core/shortcuts/ShortcutText.h"

#include <gtest/gtest.h>

namespace vd {
namespace {

constexpr std::uint32_t S = Shortcut::Shift, C = Shortcut::Ctrl, A = Shortcut::Alt, W = Shortcut::Super;

TEST(ShortcutText, ParsesStoredTexts) {
  struct Case {
    const char* text;
    std::optional<Shortcut> want;
  };
  const Case cases[] = {
      // Case and order do not matter.
      {"cmd+shift+v", Shortcut{'v', S | C}},
      {"Shift+Cmd+V", Shortcut{'v', S | C}},
      {"shift+cmd+V", Shortcut{'v', S | C}},
      // Stored words mean the Linux keys: ctrl is Super, opt is Alt.
      {"ctrl+V", Shortcut{'v', W}},
      {"control+option+alt+command+1", Shortcut{'1', W | A | C}},
      {"shift+cmd+2", Shortcut{'2', S | C}},
      {"cmd+space", Shortcut{0x20, C}},
      {"V", Shortcut{'v', 0}},
      // Unknown words are skipped; the last key counts.
      {"cmd+x+y", Shortcut{'y', C}},
      {"cmd++opt+P", Shortcut{'p', C | A}},
      {"cmd+F1", std::nullopt},
      {"ctrl+shift", std::nullopt},
      {"", std::nullopt},
      {"+", std::nullopt},
      // Keys outside A-Z, 0-9 and Space cannot be named.
      {"cmd+.", std::nullopt},
      {"cmd+é", std::nullopt},
      {"cmd+V+é", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(ShortcutText::parse(c.text), c.want) << c.text;
}

TEST(ShortcutText, PrettyUsesLinuxNamesInStoredOrder) {
  const std::pair<const char*, const char*> cases[] = {
      {"ctrl+V", "Super+V"},
      {"shift+cmd+2", "Shift+Ctrl+2"},
      {"ctrl+opt+space", "Super+Alt+Space"},
      {"ctrl+cmd+c", "Super+Ctrl+C"},
      {"cmd+f1", "Ctrl+F1"},
      {"++cmd+v", "Ctrl+V"},
      {"", ""},
  };
  for (const auto& [text, shown] : cases) EXPECT_EQ(ShortcutText::pretty(text), shown) << text;
}

}  // namespace
}  // namespace vd
