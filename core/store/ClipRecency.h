#pragma once

#include <cmath>
#include <cstdint>
#include <limits>

namespace vd {

// The recency sequence of a clip: the row id the full-text index keys the
// clip by, so the index lists its matches newest first by itself.
//
// Sequences follow the whole second of `created`: a clip of a later second
// always has the higher sequence, while within one second they say nothing.
// A clip takes its second (counted from far in the past) as its sequence
// when that is free, else a free one between the clips of the seconds before
// and after it, so a copy of any date, an imported old clip as much as a
// fresh one, finds its place by its date; only when a crowded second leaves
// no room are the sequences dealt out again. A reader that needs the exact
// order (created, then id) sorts the clips of the last second it reads.
namespace ClipRecency {

// Seconds from -2^38 to 2^38 (some 8,700 years either side of 1970) are
// told apart; dates beyond count as the first or the last of them.
inline constexpr std::int64_t offset = std::int64_t{1} << 38;
inline constexpr std::int64_t lastSecond = 2 * offset - 1;

inline std::int64_t secondOf(double created) {
  double s = std::floor(created);
  if (!(s >= -double(offset))) s = -double(offset);
  if (s > double(offset - 1)) s = double(offset - 1);
  return static_cast<std::int64_t>(s) + offset;
}

// The earliest date of a second; the first second reaches back without end.
inline double startOf(std::int64_t second) {
  return second <= 0 ? -std::numeric_limits<double>::infinity() : double(second - offset);
}

}  // namespace ClipRecency

}  // namespace vd
