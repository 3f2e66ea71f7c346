#pragma once

namespace vd {

// A moment as seconds since 1970 (UTC). The history stores dates exactly
// this way, so keeping the same representation in memory means a value read
// back from the database compares equal to the one written.
using Date = double;

}  // namespace vd
