// Grouping the list into its titled sections, and what clicks do to the
// selection.
#include <gtest/gtest.h>

#include <QDateTime>

#include "app/browser/ClipSections.h"
#include "app/browser/ClipSelection.h"

namespace vd {
namespace {

ClipRecord at(std::int64_t id, Date created) {
  ClipRecord r;
  r.id = id;
  r.created = created;
  return r;
}

// Titles with the clip ids under each, "title: 1 2; title: 3".
std::string shape(const std::vector<ClipRecord>& clips, const Scope& scope, Date now) {
  std::string out;
  for (const auto& s : ClipSections::grouped(clips, scope, now)) {
    if (!out.empty()) out += "; ";
    out += s.title.toStdString() + ":";
    for (auto p : s.positions) out += " " + std::to_string(clips[p].id);
  }
  return out;
}

Date local(int y, int mo, int d, int h, int mi) {
  return double(QDateTime(QDate(y, mo, d), QTime(h, mi)).toSecsSinceEpoch());
}

TEST(ClipSections, TimeSectionsByAgeAndCalendarDay) {
  const Date now = local(2026, 3, 10, 15, 0);
  struct Case {
    const char* what;
    std::vector<ClipRecord> clips;
    Scope scope;
    Date now;
    const char* shape;
  } cases[] = {
      {"599 s and 600 s ago", {at(1, now - 599), at(2, now - 600)}, Scope::recent(), now,
       "Last 10 minutes: 1; Today: 2"},
      {"yesterday and earlier", {at(1, local(2026, 3, 9, 23, 59)), at(2, local(2026, 3, 8, 12, 0))}, Scope::pinned(),
       now, "Yesterday: 1; Earlier: 2"},
      {"23:55 seen at 00:04 and 00:05", {at(1, local(2026, 3, 9, 23, 55))}, Scope::recent(),
       local(2026, 3, 10, 0, 4), "Last 10 minutes: 1"},
      {"23:55 seen at 00:05", {at(1, local(2026, 3, 9, 23, 55))}, Scope::recent(), local(2026, 3, 10, 0, 5),
       "Yesterday: 1"},
      {"codes first, a section joined across others",
       {at(-1, now), at(-2, now), at(3, now - 30), at(4, now - 4000), at(5, now - 60)},
       Scope::recent(), now, "One-time codes (memory only): -1 -2; Last 10 minutes: 3 5; Today: 4"},
      {"dates ahead and before 1970", {at(1, now + 1e12), at(2, -1e12), at(3, std::nan(""))}, Scope::tagged("x"), now,
       "Last 10 minutes: 1 3; Earlier: 2"},
      {"the queue is one section in its order", {at(4, now - 99999), at(2, now), at(4, now - 99999)},
       Scope::queue(), now, "Paste order: 4 2 4"},
      {"an empty queue still has its section", {}, Scope::queue(), now, "Paste order:"},
      {"an empty list elsewhere has none", {}, Scope::board(3), now, ""},
  };
  for (const auto& c : cases) EXPECT_EQ(shape(c.clips, c.scope, c.now), c.shape) << c.what;
}

TEST(ClipSelection, ClicksWithAndWithoutModifiers) {
  std::vector<ClipRecord> clips;
  for (std::int64_t id : {10, 11, 12, 13, 14}) clips.push_back(at(id, 0));
  using S = ClipSelection::State;
  struct Case {
    const char* what;
    S before;
    std::size_t position;
    bool ctrl, shift;
    S after;
  } cases[] = {
      {"plain click clears the multi-selection", {11, {11, 12}}, 3, false, false, {13, {}}},
      {"first ctrl-click takes the selected clip along", {11, {}}, 3, true, false, {13, {11, 13}}},
      {"ctrl-click on the selected clip alone", {11, {}}, 1, true, false, {11, {11}}},
      {"ctrl-click removes a member but selects it", {11, {11, 13}}, 3, true, false, {13, {11}}},
      {"ctrl-click with nothing selected", {std::nullopt, {}}, 0, true, false, {10, {10}}},
      {"ctrl+shift acts as ctrl", {11, {}}, 4, true, true, {14, {11, 14}}},
      {"shift-click selects the range upwards", {13, {10}}, 1, false, true, {11, {11, 12, 13}}},
      {"shift-click selects the range downwards", {10, {}}, 2, false, true, {12, {10, 11, 12}}},
      {"shift-click on the selected clip", {12, {}}, 2, false, true, {12, {12}}},
      {"shift-click with nothing selected", {std::nullopt, {11}}, 2, false, true, {12, {}}},
      {"shift-click from a clip no longer listed", {99, {11}}, 2, false, true, {12, {}}},
  };
  for (const auto& c : cases)
    EXPECT_EQ(ClipSelection::tap(clips, c.before, c.position, c.ctrl, c.shift), c.after) << c.what;
}

}  // namespace
}  // namespace vd
