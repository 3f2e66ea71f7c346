#pragma once

#include <QString>

#include "core/model/ClipRecord.h"
#include "core/model/Date.h"

namespace vd {

// The texts of one row of the clip list. A row is one line, so every text
// here is cut short enough to lay out at once, whatever the clip holds.
namespace RowText {

// Longest title a row shows, in characters; the row elides it further.
inline constexpr int kTitleCharacters = 300;

// The title line: never a secret's value. Line breaks inside become one
// blank each, control characters a blank, and the text is cut at the tail.
QString title(const ClipRecord& clip, bool suggestLabels);

// Time left until `expires`: whole hours ("23h") above 3,599 s, else
// minutes and seconds ("4:07"), never below "0:00".
QString countdown(Date expires, Date now);

// The second line: the source name ("Unknown" without one), " · " and the
// clip's age.
QString sourceLine(const ClipRecord& clip, Date now);

// What assistive technology reads for the row: title, kind, source and age.
QString accessibleName(const ClipRecord& clip, const QString& title, Date now);

}  // namespace RowText
}  // namespace vd
