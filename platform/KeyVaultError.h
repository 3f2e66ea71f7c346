#pragma once

#include <stdexcept>
#include <string>

namespace vd {

// Why the history key could not be had. The history is never opened without
// it, and nothing in the keyring was changed. The sentence names the cause
// for the user and the log; it never contains key material.
class KeyVaultError : public std::runtime_error {
 public:
  enum class Kind {
    random,       // the secure random source failed (domain "vd", code 1)
    locked,       // the keyring is locked
    unavailable,  // no keyring service answered
    wrongSize,    // an item exists but does not hold a 32-byte key
    missing,      // no item, while a history that needs it is on disk
    keyring,      // the keyring refused or failed otherwise
  };

  KeyVaultError(Kind kind, const std::string& sentence) : std::runtime_error(sentence), kind_(kind) {}

  Kind kind() const { return kind_; }
  // The code of the error in domain "vd", as far as one is defined.
  int code() const { return kind_ == Kind::random ? 1 : 0; }

 private:
  Kind kind_;
};

}  // namespace vd
