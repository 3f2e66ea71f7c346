#pragma once

#include <cstddef>
#include <functional>
#include <string>

#include "core/model/Bytes.h"
#include "platform/KeyVaultError.h"
#include "platform/SecretStore.h"

namespace vd::KeyVault {

inline constexpr const char* service = "com.vandrel.app.dbkey";
inline constexpr const char* account = "vbjzyym-qqb-l4";
inline constexpr const char* label = "Vandrel history key";
inline constexpr std::size_t keySize = 32;

// Fills a buffer from a secure random source; false when the source fails.
using RandomSource = std::function<bool(unsigned char* out, std::size_t size)>;

// The 32-byte history key. Returns the stored key, or, only when the
// keyring definitely has no such item, makes one from `random` and adds it.
// Any other outcome throws KeyVaultError and leaves the keyring unchanged:
// a locked or unreachable keyring is never taken for an empty one, and an
// existing item is never replaced, so the key that opens the history is
// never lost by accident.
//
// When `historyExists` (a database or blob files are on disk), "no such
// item" is an error too: a key made now could never open that history, and
// the one that does may only be out of reach for the moment.
Bytes key(SecretStore& store, const RandomSource& random = {}, bool historyExists = false);

}  // namespace vd::KeyVault
