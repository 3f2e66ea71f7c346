#pragma once

#include <QString>

#include <cstddef>
#include <functional>
#include <vector>

#include "app/model/Scope.h"
#include "core/model/ClipRecord.h"
#include "core/model/Date.h"

namespace vd {

// The titled sections the clip list groups its clips into.
namespace ClipSections {

struct Section {
  QString title;
  // Positions in the list the sections were made from, in list order.
  std::vector<std::size_t> positions;
};

// The calendar day a date falls on, as a number that grows by one a day.
using DayOf = std::function<long long(Date)>;

// The day in the process's local time zone.
long long localDay(Date when);

// The queue scope has one section, "Paste order", even when empty. Every
// other scope sorts each clip under "One-time codes (memory only)", "Last 10
// minutes", "Today", "Yesterday" or "Earlier"; sections come in the order of
// their first clip, and a clip joins its title's section wherever it stands.
std::vector<Section> grouped(const std::vector<ClipRecord>& clips, const Scope& scope, Date now,
                             const DayOf& dayOf = localDay);

}  // namespace ClipSections
}  // namespace vd
