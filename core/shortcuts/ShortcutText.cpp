#include "core/shortcuts/ShortcutText.h"

#include <map>
#include <vector>

#include "core/text/UnicodeText.h"

namespace vd::ShortcutText {
namespace {

std::vector<std::string> parts(const std::string& text) {
  const std::string lowered = UnicodeText::lower(UnicodeText::repaired(text));
  std::vector<std::string> out;
  std::size_t start = 0;
  while (start <= lowered.size()) {
    std::size_t plus = lowered.find('+', start);
    if (plus == std::string::npos) plus = lowered.size();
    if (plus > start) out.push_back(lowered.substr(start, plus - start));
    start = plus + 1;
  }
  return out;
}

struct Word {
  std::uint32_t modifier;
  const char* shown;
};

const std::map<std::string, Word>& words() {
  static const std::map<std::string, Word> table = {
      {"ctrl", {Shortcut::Super, "Super"}},   {"control", {Shortcut::Super, "Super"}},
      {"opt", {Shortcut::Alt, "Alt"}},        {"option", {Shortcut::Alt, "Alt"}},
      {"alt", {Shortcut::Alt, "Alt"}},        {"shift", {Shortcut::Shift, "Shift"}},
      {"cmd", {Shortcut::Ctrl, "Ctrl"}},      {"command", {Shortcut::Ctrl, "Ctrl"}},
  };
  return table;
}

// The keysym of a one-character part, or 0 when it names no key. Letters
// grab by their lower-case keysym, the one a layout's unshifted level holds.
std::uint32_t keysymOf(const std::string& part) {
  if (part == "space") return 0x20;
  if (part.size() != 1) return 0;
  const char c = part[0];
  if (c >= 'a' && c <= 'z') return std::uint32_t(c);
  if (c >= '0' && c <= '9') return std::uint32_t(c);
  if (c == ' ') return 0x20;
  return 0;
}

bool oneCharacter(const std::string& part) {
  return UnicodeText::characterCount(part) == 1;
}

}  // namespace

std::optional<Shortcut> parse(const std::string& text) {
  Shortcut s;
  bool haveKey = false;
  bool validKey = false;
  for (const std::string& part : parts(text)) {
    if (auto w = words().find(part); w != words().end()) {
      s.modifiers |= w->second.modifier;
    } else if (part == "space" || oneCharacter(part)) {
      // A key that cannot be named still counts as the key: "cmd+V+é"
      // names no valid shortcut.
      haveKey = true;
      s.keysym = keysymOf(part);
      validKey = s.keysym != 0;
    }
  }
  if (!haveKey || !validKey) return std::nullopt;
  return s;
}

std::string pretty(const std::string& text) {
  std::string out;
  for (const std::string& part : parts(text)) {
    if (!out.empty()) out += '+';
    if (auto w = words().find(part); w != words().end()) {
      out += w->second.shown;
    } else if (part == "space") {
      out += "Space";
    } else if (part == "return") {
      out += "Return";
    } else if (part == "esc") {
      out += "Esc";
    } else {
      out += UnicodeText::upper(part);
    }
  }
  return out;
}

std::string keyName(std::uint32_t keysym) {
  if (keysym == 0x20) return "Space";
  if (keysym >= 'a' && keysym <= 'z') return std::string(1, char(keysym - 'a' + 'A'));
  if (keysym < 0x80 && keysym > 0x20) return std::string(1, char(keysym));
  return "?";
}

}  // namespace vd::ShortcutText
