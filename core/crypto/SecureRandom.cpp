#include "core/crypto/SecureRandom.h"

#include <openssl/rand.h>

#include <climits>

namespace vd::SecureRandom {

bool fill(unsigned char* out, std::size_t size) {
  if (size > static_cast<std::size_t>(INT_MAX)) return false;
  return RAND_bytes(out, static_cast<int>(size)) == 1;
}

}  // namespace vd::SecureRandom
