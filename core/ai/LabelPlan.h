#pragma once

// Which labellers a new clip gets: the rules whenever suggestions are on, a
// model only when AI is on, its engine ready and the text needs one.
namespace vd::LabelPlan {

struct Plan {
  bool rules = false;
  bool model = false;

  bool operator==(const Plan&) const = default;
};

inline constexpr Plan plan(bool suggestOn, bool aiOn, bool engineReady, bool textNeedsModel) {
  return {suggestOn, suggestOn && aiOn && engineReady && textNeedsModel};
}

}  // namespace vd::LabelPlan
