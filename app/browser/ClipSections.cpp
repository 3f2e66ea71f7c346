#include "app/browser/ClipSections.h"

#include <QDateTime>

#include <algorithm>
#include <cmath>

namespace vd::ClipSections {
namespace {

// QDateTime's range is wide, but not every double is a date.
constexpr double kFarestSeconds = 1e13;

}  // namespace

long long localDay(Date when) {
  if (std::isnan(when)) when = 0;
  const double s = std::fmax(-kFarestSeconds, std::fmin(kFarestSeconds, when));
  return QDateTime::fromSecsSinceEpoch(static_cast<qint64>(std::floor(s))).date().toJulianDay();
}

std::vector<Section> grouped(const std::vector<ClipRecord>& clips, const Scope& scope, Date now,
                             const DayOf& dayOf) {
  std::vector<Section> out;
  if (scope.kind == Scope::Kind::queue) {
    Section all{QStringLiteral("Paste order"), {}};
    all.positions.reserve(clips.size());
    for (std::size_t i = 0; i < clips.size(); ++i) all.positions.push_back(i);
    out.push_back(std::move(all));
    return out;
  }
  const long long today = dayOf(now);
  for (std::size_t i = 0; i < clips.size(); ++i) {
    const ClipRecord& c = clips[i];
    const char* title = "Earlier";
    if (c.id < 0) {
      title = "One-time codes (memory only)";
    } else if (!(now - c.created >= 600)) {  // a date ahead counts as new, so does NaN
      title = "Last 10 minutes";
    } else {
      const long long day = dayOf(c.created);
      if (day == today) title = "Today";
      else if (day == today - 1) title = "Yesterday";
    }
    const QString t = QString::fromLatin1(title);
    auto s = std::find_if(out.begin(), out.end(), [&](const Section& x) { return x.title == t; });
    if (s == out.end()) out.push_back({t, {i}});
    else s->positions.push_back(i);
  }
  return out;
}

}  // namespace vd::ClipSections
