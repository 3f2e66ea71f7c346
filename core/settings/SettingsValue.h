#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <variant>
#include <vector>

#include "core/model/Date.h"

namespace vd {

// A moment kept as its own kind in the preferences, so that a date never
// reads as a number nor a number as a date.
struct SettingsDate {
  Date seconds = 0;
  friend bool operator==(const SettingsDate&, const SettingsDate&) = default;
};

// One stored preference. Each kind keeps its type through the file, as the
// reading rules tell a stored Boolean from a number and 12 from 12.5.
class SettingsValue {
 public:
  using List = std::vector<SettingsValue>;
  using Table = std::map<std::string, SettingsValue>;
  using Storage = std::variant<bool, std::int64_t, double, std::string, List, Table, SettingsDate>;

  SettingsValue(bool v) : v_(v) {}
  SettingsValue(int v) : v_(static_cast<std::int64_t>(v)) {}
  SettingsValue(std::int64_t v) : v_(v) {}
  SettingsValue(double v) : v_(v) {}
  SettingsValue(const char* v) : v_(std::string(v)) {}
  SettingsValue(std::string v) : v_(std::move(v)) {}
  SettingsValue(List v) : v_(std::move(v)) {}
  SettingsValue(Table v) : v_(std::move(v)) {}
  SettingsValue(SettingsDate v) : v_(v) {}

  template <typename T>
  const T* as() const {
    return std::get_if<T>(&v_);
  }
  const Storage& storage() const { return v_; }

  friend bool operator==(const SettingsValue&, const SettingsValue&) = default;

 private:
  Storage v_;
};

}  // namespace vd
