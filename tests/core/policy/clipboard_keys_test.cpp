#include <gtest/gtest.h>

#include "core/policy/ClipboardKeys.h"

namespace vd {
namespace {

using ClipboardKeys::Chord;

TEST(ClipboardKeys, TerminalsByDesktopIdOrWindowClass) {
  struct Case {
    std::vector<std::string_view> names;
    Chord copy;
  };
  for (const Case& c : {
           Case{{"org.gnome.Terminal", "gnome-terminal-server", "Gnome-terminal"}, Chord::ctrlShift},
           Case{{"", "", "gnome-terminal-server", "Gnome-terminal"}, Chord::ctrlShift},
           Case{{"org.kde.konsole"}, Chord::ctrlShift},
           Case{{"xfce4-terminal", "Xfce4-terminal"}, Chord::ctrlShift},
           Case{{"com.gexperts.Tilix"}, Chord::ctrlShift},
           Case{{"KITTY"}, Chord::ctrlShift},
           Case{{"Alacritty"}, Chord::ctrlShift},
           Case{{"debian-xterm", "xterm", "XTerm"}, Chord::none},
           Case{{"urxvt", "URxvt"}, Chord::ctrlAlt},
           Case{{"org.gnome.TextEditor"}, Chord::ctrl},
           Case{{}, Chord::ctrl},
       }) {
    const auto keys = ClipboardKeys::forApplication(c.names);
    EXPECT_EQ(keys.copy, c.copy) << (c.names.empty() ? "none" : c.names.back());
    EXPECT_EQ(keys.paste, c.copy);
  }
  // The first name the table knows decides.
  EXPECT_EQ(ClipboardKeys::forApplication({"org.gnome.Terminal", "xterm"}).copy, Chord::ctrlShift);
  EXPECT_EQ(ClipboardKeys::describe(Chord::ctrlShift, 'C'), "Ctrl+Shift+C");
  EXPECT_EQ(ClipboardKeys::describe(Chord::none, 'V'), "");
}

}  // namespace
}  // namespace vd
