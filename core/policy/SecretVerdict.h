#pragma once

#include <string>

namespace vd {

// What the secret detector makes of a copied text. The label of a secret
// names its kind and becomes the clip's meta.
struct SecretVerdict {
  enum class Kind { secret, normal, oneTimeCode };

  Kind kind = Kind::normal;
  std::string label;  // only for secret

  static SecretVerdict secret(std::string label) { return {Kind::secret, std::move(label)}; }
  static SecretVerdict normal() { return {}; }
  static SecretVerdict oneTimeCode() { return {Kind::oneTimeCode, {}}; }

  bool isSecret() const { return kind == Kind::secret; }
  friend bool operator==(const SecretVerdict&, const SecretVerdict&) = default;
};

}  // namespace vd
