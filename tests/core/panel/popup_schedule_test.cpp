#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/panel/PopupSchedule.h"

namespace vd {
namespace {

TEST(PopupSchedule, StartsHiddenAndNeverExpires) {
  const PopupSchedule s;
  EXPECT_FALSE(s.isShowing);
  EXPECT_FALSE(s.isHovering);
  EXPECT_EQ(s.shownAt, PopupSchedule::distantPast);
  EXPECT_EQ(s.deadline, PopupSchedule::distantFuture);
  for (Date t : {PopupSchedule::distantPast, 0.0, 1e9, PopupSchedule::distantFuture}) EXPECT_FALSE(s.isExpired(t)) << t;
}

// One card's life as steps, each followed by what isExpired says at the
// given moments. 'S' shows, 'E' enters, 'L' leaves, 'D' dismisses.
struct Step {
  char op;
  Date at;
  std::vector<std::pair<Date, bool>> expired;
};
struct Case {
  const char* name;
  std::vector<Step> steps;
};

TEST(PopupSchedule, Timings) {
  const Case cases[] = {
      {"shown and left alone goes at 2.0 s",
       {{'S', 100, {{100, false}, {101.99, false}, {102.0, true}, {150, true}}}}},
      {"a pointer on it keeps it until the 8 s cap",
       {{'S', 100, {}}, {'E', 101, {{102, false}, {107.99, false}, {108, true}}}}},
      {"leaving gives 1.2 s from the leave",
       {{'S', 100, {}}, {'E', 101, {}}, {'L', 105, {{106.19, false}, {106.2, true}}}}},
      {"a leave may bring the deadline forward",
       {{'S', 100, {}}, {'E', 100.1, {}}, {'L', 100.2, {{101.39, false}, {101.4, true}, {101.9, true}}}}},
      {"each of several leaves counts from itself",
       {{'S', 100, {}},
        {'E', 100.5, {}},
        {'L', 101, {{102.19, false}}},
        {'E', 101.5, {{103, false}}},
        {'L', 103.5, {{104.69, false}, {104.7, true}}}}},
      {"leaving late still ends at the cap",
       {{'S', 100, {}}, {'E', 101, {}}, {'L', 107.5, {{107.99, false}, {108, true}}}}},
      {"showing again restarts the count and the cap",
       {{'S', 100, {}}, {'S', 101, {{102.5, false}, {103, true}}}}},
      {"a pointer still on the card stays counted after a new show",
       {{'S', 100, {}}, {'E', 100.5, {}}, {'S', 101, {{104, false}, {108.99, false}, {109, true}}}}},
      {"enter twice is one enter, leave twice one leave",
       {{'S', 100, {}}, {'E', 100.5, {}}, {'E', 101.5, {}}, {'L', 103, {}}, {'L', 103.9, {{104.19, false}, {104.2, true}}}}},
      {"leaving without having entered changes nothing",
       {{'S', 100, {}}, {'L', 101.5, {{101.99, false}, {102, true}}}}},
      {"a dismissed card never expires",
       {{'S', 100, {}}, {'D', 101, {{102, false}, {108, false}, {1e9, false}}}}},
      {"hover while not showing is ignored",
       {{'E', 99, {}}, {'S', 100, {{102, true}}}}},
  };
  for (const Case& c : cases) {
    PopupSchedule s;
    for (const Step& step : c.steps) {
      switch (step.op) {
        case 'S': s.show(step.at); break;
        case 'E': s.hover(true, step.at); break;
        case 'L': s.hover(false, step.at); break;
        case 'D': s.dismiss(); break;
      }
      for (const auto& [at, expired] : step.expired)
        EXPECT_EQ(s.isExpired(at), expired) << c.name << ", after " << step.op << " at " << step.at << ", asked at " << at;
    }
  }
}

TEST(PopupSchedule, FieldsByRule) {
  PopupSchedule s;
  s.hover(true, 5);
  EXPECT_EQ(s, PopupSchedule{});  // not showing: nothing moves

  s.show(10);
  EXPECT_EQ(s, (PopupSchedule{true, false, 10, 12}));
  s.hover(true, 11);
  EXPECT_EQ(s, (PopupSchedule{true, true, 10, 12}));  // entering keeps the deadline
  s.show(11.5);
  EXPECT_EQ(s, (PopupSchedule{true, true, 11.5, 13.5}));  // show leaves the hover alone
  s.hover(false, 12);
  EXPECT_EQ(s, (PopupSchedule{true, false, 11.5, 13.2}));
  s.dismiss();
  EXPECT_EQ(s, (PopupSchedule{false, false, 11.5, PopupSchedule::distantFuture}));  // shownAt stays
}

}  // namespace
}  // namespace vd
