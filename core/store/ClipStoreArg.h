#pragma once

#include <cstdint>
#include <string>
#include <variant>

#include "core/model/Bytes.h"

namespace vd {

// One bound statement argument. Every value a user or a clip supplies reaches
// SQLite through one of these, never spliced into statement text.
struct ClipStoreArg {
  struct Null {
    bool operator==(const Null&) const = default;
  };
  std::variant<std::int64_t, double, std::string, Bytes, Null> value;

  static ClipStoreArg integer(std::int64_t v) { return {v}; }
  static ClipStoreArg real(double v) { return {v}; }
  static ClipStoreArg text(std::string v) { return {std::move(v)}; }
  static ClipStoreArg blob(Bytes v) { return {std::move(v)}; }
  static ClipStoreArg null() { return {Null{}}; }
};

}  // namespace vd
