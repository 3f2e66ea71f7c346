#pragma once

#include <cstddef>

#include "core/model/Bytes.h"

namespace vd::SecureRandom {

// Fills `out` from the system's cryptographically secure random source.
// Returns false when the source fails; the buffer is then unusable.
bool fill(unsigned char* out, std::size_t size);

}  // namespace vd::SecureRandom
