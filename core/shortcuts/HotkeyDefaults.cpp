#include "core/shortcuts/HotkeyDefaults.h"

#include <algorithm>
#include <vector>

#include "core/text/UnicodeText.h"

namespace vd::HotkeyDefaults {
namespace {

// Case, order and doubled "+" do not change what a shortcut means, so two
// texts that normalise alike name the same keys.
std::string normalised(const std::string& text) {
  const std::string lowered = UnicodeText::lower(UnicodeText::repaired(text));
  std::vector<std::string> parts;
  std::size_t start = 0;
  while (start <= lowered.size()) {
    std::size_t plus = lowered.find('+', start);
    if (plus == std::string::npos) plus = lowered.size();
    if (plus > start) parts.push_back(lowered.substr(start, plus - start));
    start = plus + 1;
  }
  // Byte order of UTF-8 is code-point order.
  std::sort(parts.begin(), parts.end());
  std::string out;
  for (std::size_t i = 0; i < parts.size(); ++i) {
    if (i > 0) out += '+';
    out += parts[i];
  }
  return out;
}

}  // namespace

const HotkeyTable& current() {
  static const HotkeyTable table = {
      {"window", "ctrl+V"},
      {"wheel", "ctrl+shift+V"},
      {"queueCopy", "ctrl+cmd+C"},
      {"queuePaste", "ctrl+cmd+V"},
      {"snap", "shift+cmd+2"},
  };
  return table;
}

const HotkeyTable& legacy() {
  static const HotkeyTable table = {
      {"window", "ctrl+opt+P"},
      {"wheel", "ctrl+shift+V"},
      {"queueCopy", "ctrl+opt+C"},
      {"queuePaste", "ctrl+opt+V"},
      {"snap", "ctrl+opt+S"},
  };
  return table;
}

HotkeyTable migrate(const std::optional<HotkeyTable>& stored) {
  HotkeyTable result = current();
  if (!stored) return result;
  for (const auto& [action, text] : *stored) {
    if (!current().contains(action)) continue;
    const auto old = legacy().find(action);
    if (old != legacy().end() && normalised(old->second) == normalised(text)) continue;
    result[action] = text;
  }
  return result;
}

}  // namespace vd::HotkeyDefaults
