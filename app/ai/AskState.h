#pragma once

#include <optional>
#include <string>
#include <vector>

#include "core/model/ClipRecord.h"

namespace vd {

// The question shown on the panel's ask card: still being answered, answered
// (perhaps without an answer), or failed.
struct AskState {
  enum class Kind { working, done, failed };

  Kind kind = Kind::working;
  std::string question;
  std::optional<std::string> answer;
  std::optional<ClipRecord> source;
  std::vector<ClipRecord> closest;
  std::string how, why;
  std::string message;  // why it failed

  static AskState working(std::string q) { return {Kind::working, std::move(q), {}, {}, {}, {}, {}, {}}; }
  static AskState failed(std::string m) { return {Kind::failed, {}, {}, {}, {}, {}, {}, std::move(m)}; }

  bool operator==(const AskState&) const = default;
};

}  // namespace vd
