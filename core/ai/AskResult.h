#pragma once

#include <optional>
#include <string>
#include <vector>

#include "core/model/ClipRecord.h"

namespace vd {

// The outcome of a question about the history, for the ask card.
struct AskResult {
  // Whether a model picked the answer or rules did; the raw texts are
  // "model" and "rules".
  enum class How { model, rules };

  std::optional<std::string> answer;
  std::optional<ClipRecord> source;
  // The other clips that came closest; never the source.
  std::vector<ClipRecord> closest;
  How how = How::rules;
  // One line saying what the clips were found by.
  std::string why;

  bool operator==(const AskResult&) const = default;
};

}  // namespace vd
