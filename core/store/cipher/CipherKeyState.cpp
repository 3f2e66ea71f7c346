#include "core/store/cipher/CipherKeyState.h"

#include <openssl/crypto.h>

#include "core/crypto/Hashing.h"

namespace vd {

CipherKeyState::~CipherKeyState() { OPENSSL_cleanse(key.data(), key.size()); }

const char* CipherKeyState::takeKey(const PageCodec::Key& k) {
  if (plainIo) return "the key must be set before the database is used";
  if (keyed && keyedIo && key != k) return "the key cannot change while the database is open";
  key = k;
  keyed = true;
  ++generation;
  return nullptr;
}

bool CipherKeyState::parseRawKey(std::string_view value, PageCodec::Key& key) {
  constexpr std::size_t digits = 2 * PageCodec::kKeySize;
  if (value.size() != digits + 3 || (value[0] != 'x' && value[0] != 'X') || value[1] != '\'' ||
      value.back() != '\'')
    return false;
  for (std::size_t i = 0; i < PageCodec::kKeySize; ++i) {
    const int hi = Hashing::hexDigit(value[2 + 2 * i]);
    const int lo = Hashing::hexDigit(value[3 + 2 * i]);
    if (hi < 0 || lo < 0) {
      OPENSSL_cleanse(key.data(), key.size());
      return false;
    }
    key[i] = std::uint8_t(hi << 4 | lo);
  }
  return true;
}

}  // namespace vd
