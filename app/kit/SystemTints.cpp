#include "app/kit/SystemTints.h"

#include <map>
#include <string>

namespace vd::SystemTints {

namespace {

struct Pair {
  QRgb light, dark;
};

const std::map<std::string, Pair, std::less<>>& table() {
  static const std::map<std::string, Pair, std::less<>> tints{
      {"red", {0xFF3B30, 0xFF453A}},    {"orange", {0xFF9500, 0xFF9F0A}}, {"yellow", {0xFFCC00, 0xFFD60A}},
      {"green", {0x34C759, 0x30D158}},  {"mint", {0x00C7BE, 0x63E6E2}},   {"teal", {0x30B0C7, 0x40C8E0}},
      {"cyan", {0x32ADE6, 0x64D2FF}},   {"blue", {0x007AFF, 0x0A84FF}},   {"indigo", {0x5856D6, 0x5E5CE6}},
      {"purple", {0xAF52DE, 0xBF5AF2}}, {"pink", {0xFF2D55, 0xFF375F}},   {"brown", {0xA2845E, 0xAC8E68}},
      {"gray", {0x8E8E93, 0x98989D}},
  };
  return tints;
}

}  // namespace

QColor of(std::string_view name, bool dark) {
  const auto& t = table();
  auto it = t.find(name);
  if (it == t.end()) return {};
  return QColor::fromRgb(dark ? it->second.dark : it->second.light);
}

}  // namespace vd::SystemTints
