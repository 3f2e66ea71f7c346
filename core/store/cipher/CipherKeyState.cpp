#include "core/store/cipher/CipherKeyState.h"

#include "core/crypto/Hashing.h"

namespace vd {

std::optional<PageCodec::Key> CipherKeyState::parseRawKey(std::string_view value) {
  constexpr std::size_t digits = 2 * PageCodec::kKeySize;
  if (value.size() != digits + 3 || (value[0] != 'x' && value[0] != 'X') || value[1] != '\'' ||
      value.back() != '\'')
    return std::nullopt;
  PageCodec::Key key;
  for (std::size_t i = 0; i < PageCodec::kKeySize; ++i) {
    const int hi = Hashing::hexDigit(value[2 + 2 * i]);
    const int lo = Hashing::hexDigit(value[3 + 2 * i]);
    if (hi < 0 || lo < 0) return std::nullopt;
    key[i] = std::uint8_t(hi << 4 | lo);
  }
  return key;
}

}  // namespace vd
