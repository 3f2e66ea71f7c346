#include "core/settings/SettingsRules.h"

#include <cmath>
#include <cstdio>
#include <limits>

namespace vd::SettingsRules {
namespace {

// A stored Boolean is the number 0 or 1 to every rule that reads numbers,
// as it was where these preferences come from.
std::optional<int> exactInt(const SettingsValue& v) {
  if (const auto* b = v.as<bool>()) return *b ? 1 : 0;
  if (const auto* i = v.as<std::int64_t>()) {
    if (*i < std::numeric_limits<int>::min() || *i > std::numeric_limits<int>::max()) {
      return std::nullopt;
    }
    return static_cast<int>(*i);
  }
  if (const auto* d = v.as<double>()) {
    if (!std::isfinite(*d) || std::trunc(*d) != *d) return std::nullopt;
    if (*d < std::numeric_limits<int>::min() || *d > std::numeric_limits<int>::max()) {
      return std::nullopt;
    }
    return static_cast<int>(*d);
  }
  return std::nullopt;
}

// The conversion a text gets when read as a Boolean on the platform the
// preferences came from.
bool textTruth(const std::string& s) {
  std::size_t i = 0;
  while (i < s.size() && (s[i] == ' ' || s[i] == '\t' || s[i] == '\n')) ++i;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
  while (i < s.size() && s[i] == '0') ++i;
  if (i >= s.size()) return false;
  const char c = s[i];
  return c == 'Y' || c == 'y' || c == 'T' || c == 't' || (c >= '1' && c <= '9');
}

std::string decimal(double d) {
  if (std::trunc(d) == d && std::fabs(d) < 1e15) {
    return std::to_string(static_cast<long long>(d));
  }
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.15g", d);
  return buf;
}

}  // namespace

bool strictBool(const SettingsValue* v, bool fallback) {
  if (!v) return fallback;
  if (const auto* b = v->as<bool>()) return *b;
  if (const auto* i = v->as<std::int64_t>(); i && (*i == 0 || *i == 1)) return *i == 1;
  if (const auto* d = v->as<double>(); d && (*d == 0.0 || *d == 1.0)) return *d == 1.0;
  return fallback;
}

bool looseBool(const SettingsValue* v) {
  if (!v) return false;
  if (const auto* b = v->as<bool>()) return *b;
  if (const auto* i = v->as<std::int64_t>()) return *i != 0;
  if (const auto* d = v->as<double>()) return *d != 0.0;
  if (const auto* s = v->as<std::string>()) return textTruth(*s);
  return false;
}

int integer(const SettingsValue* v, int fallback) {
  if (!v) return fallback;
  return exactInt(*v).value_or(fallback);
}

std::string text(const SettingsValue* v, const std::string& fallback) {
  if (!v) return fallback;
  if (const auto* s = v->as<std::string>()) return *s;
  if (const auto* b = v->as<bool>()) return *b ? "1" : "0";
  if (const auto* i = v->as<std::int64_t>()) return std::to_string(*i);
  if (const auto* d = v->as<double>(); d && std::isfinite(*d)) return decimal(*d);
  return fallback;
}

std::vector<std::string> textList(const SettingsValue* v,
                                  const std::vector<std::string>& fallback) {
  const auto* list = v ? v->as<SettingsValue::List>() : nullptr;
  if (!list) return fallback;
  std::vector<std::string> out;
  out.reserve(list->size());
  for (const auto& e : *list) {
    const auto* s = e.as<std::string>();
    if (!s) return fallback;
    out.push_back(*s);
  }
  return out;
}

std::optional<Date> date(const SettingsValue* v) {
  const auto* d = v ? v->as<SettingsDate>() : nullptr;
  if (!d) return std::nullopt;
  return d->seconds;
}

std::map<std::string, int> integerTable(const SettingsValue* v) {
  const auto* table = v ? v->as<SettingsValue::Table>() : nullptr;
  if (!table) return {};
  std::map<std::string, int> out;
  for (const auto& [key, e] : *table) {
    const auto n = exactInt(e);
    if (!n) return {};
    out.emplace(key, *n);
  }
  return out;
}

std::optional<std::map<std::string, std::string>> textTable(const SettingsValue* v) {
  const auto* table = v ? v->as<SettingsValue::Table>() : nullptr;
  if (!table) return std::nullopt;
  std::map<std::string, std::string> out;
  for (const auto& [key, e] : *table) {
    const auto* s = e.as<std::string>();
    if (!s) return std::nullopt;
    out.emplace(key, *s);
  }
  return out;
}

}  // namespace vd::SettingsRules
