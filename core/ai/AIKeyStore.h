#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "core/ai/CloudProvider.h"

namespace vd {

// The user's API key for each cloud provider, kept outside the preferences.
// Both operations may be called from any thread.
class AIKeyStore {
 public:
  virtual ~AIKeyStore() = default;

  // The stored key as stored, or none. Reading never fails: whatever goes
  // wrong reads as no key, which the cloud engine reports as a missing key.
  virtual std::optional<std::string> key(CloudProvider provider) = 0;

  // Stores the key for the provider in place of any earlier one; none or an
  // empty key removes it. Throws AIKeyStoreError.
  virtual void setKey(const std::optional<std::string>& key, CloudProvider provider) = 0;
};

namespace AIKeys {

// The key with white space and line breaks removed at both ends; empty for
// text that is not UTF-8 (it could not be a key a user typed).
std::string trimmed(std::string_view key);

// True when the key holds a control character (C0, DEL, C1) or a line or
// paragraph separator, which would end or split an HTTP header.
bool hasControlCharacter(std::string_view key);

}  // namespace AIKeys

}  // namespace vd
