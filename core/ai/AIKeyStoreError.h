#pragma once

#include <stdexcept>
#include <string>

namespace vd {

// Why an API key could not be saved or removed. The key that was stored
// before stays stored in either case.
class AIKeyStoreError : public std::runtime_error {
 public:
  enum class Kind {
    refused,     // the keyring would not store or delete it
    invalidKey,  // the key itself can never be a header value
  };

  static constexpr const char* invalidKeySentence =
      "An API key can't contain line breaks or other control characters.";

  // `reason` is the keyring's, such as "the keyring is locked".
  static AIKeyStoreError refused(const std::string& reason) {
    return {Kind::refused, "The keyring refused the key (" + reason + ")."};
  }
  static AIKeyStoreError invalidKey() { return {Kind::invalidKey, invalidKeySentence}; }

  Kind kind() const { return kind_; }
  const std::string& sentence() const { return sentence_; }

 private:
  AIKeyStoreError(Kind kind, std::string sentence)
      : std::runtime_error(sentence), kind_(kind), sentence_(std::move(sentence)) {}

  Kind kind_;
  std::string sentence_;
};

}  // namespace vd
