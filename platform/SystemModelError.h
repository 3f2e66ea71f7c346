#pragma once

#include <stdexcept>
#include <string>

namespace vd {

// Why the system language model gave no answer, as the model reports it.
class SystemModelError : public std::runtime_error {
 public:
  enum class Kind {
    exceededContextWindowSize,
    guardrailViolation,
    unsupportedLanguageOrLocale,
    refusal,
    assetsUnavailable,
    rateLimited,
    decodingFailure,
    cancelled,
    other,
  };

  explicit SystemModelError(Kind kind, const std::string& what = "system model failure")
      : std::runtime_error(what), kind_(kind) {}

  Kind kind() const { return kind_; }

 private:
  Kind kind_;
};

}  // namespace vd
