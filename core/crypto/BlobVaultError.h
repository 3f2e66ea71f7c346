#pragma once

#include <stdexcept>
#include <string>

namespace vd {

// Why a payload could not be sealed or opened. `badKey`: the key is not a
// 256-bit key. `tooShort`: the input cannot be a sealed value at all.
// `authentication`: wrong key, or the bytes were changed. `crypto`: the
// cryptographic library or the random source failed.
class BlobVaultError : public std::runtime_error {
 public:
  enum class Kind { badKey, tooShort, authentication, crypto };

  BlobVaultError(Kind kind, const std::string& sentence) : std::runtime_error(sentence), kind_(kind) {}

  Kind kind() const { return kind_; }

 private:
  Kind kind_;
};

}  // namespace vd
