#include "core/policy/ClipboardKeys.h"

#include <map>
#include <string>

namespace vd::ClipboardKeys {
namespace {

std::string lower(std::string_view s) {
  std::string out(s);
  for (auto& c : out)
    if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
  return out;
}

// The terminals Debian ships, by their desktop-entry ids and window
// classes. Names are kept in lower case; lookups lower-case theirs.
const std::map<std::string, Keys, std::less<>>& table() {
  static const std::map<std::string, Keys, std::less<>> rules = [] {
    const Keys shifted{Chord::ctrlShift, Chord::ctrlShift};
    // xterm binds no clipboard keys by default; its selection is PRIMARY.
    const Keys nothing{Chord::none, Chord::none};
    // rxvt-unicode's own defaults since 9.20.
    const Keys urxvt{Chord::ctrlAlt, Chord::ctrlAlt};
    struct Entry {
      std::vector<std::string_view> names;
      Keys keys;
    };
    const std::vector<Entry> entries = {
        {{"org.gnome.Terminal", "gnome-terminal", "gnome-terminal-server"}, shifted},
        {{"org.gnome.Console", "kgx"}, shifted},
        {{"org.kde.konsole", "konsole"}, shifted},
        {{"xfce4-terminal", "org.xfce.terminal"}, shifted},
        {{"com.gexperts.Tilix", "tilix"}, shifted},
        {{"kitty"}, shifted},
        {{"terminator"}, shifted},
        {{"Alacritty", "alacritty"}, shifted},
        {{"lxterminal"}, shifted},
        {{"mate-terminal"}, shifted},
        {{"qterminal", "org.lxqt.QTerminal"}, shifted},
        {{"terminology"}, shifted},
        {{"sakura"}, shifted},
        {{"guake"}, shifted},
        {{"tilda"}, shifted},
        {{"xterm", "debian-xterm", "uxterm", "debian-uxterm"}, nothing},
        {{"rxvt-unicode", "urxvt", "urxvtc", "urxvt-tabbed", "rxvt"}, urxvt},
    };
    std::map<std::string, Keys, std::less<>> m;
    for (const auto& e : entries)
      for (auto name : e.names) m.emplace(lower(name), e.keys);
    return m;
  }();
  return rules;
}

}  // namespace

Keys forApplication(const std::vector<std::string_view>& names) {
  for (auto name : names) {
    if (name.empty()) continue;
    auto it = table().find(lower(name));
    if (it != table().end()) return it->second;
  }
  return Keys{};
}

std::string_view describe(Chord chord, char letter) {
  switch (chord) {
    case Chord::ctrl: return letter == 'C' ? "Ctrl+C" : "Ctrl+V";
    case Chord::ctrlShift: return letter == 'C' ? "Ctrl+Shift+C" : "Ctrl+Shift+V";
    case Chord::ctrlAlt: return letter == 'C' ? "Ctrl+Alt+C" : "Ctrl+Alt+V";
    case Chord::none: return {};
  }
  return {};
}

}  // namespace vd::ClipboardKeys
