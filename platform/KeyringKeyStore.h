#pragma once

#include <string>

#include "core/ai/AIKeyStore.h"
#include "platform/SecretStore.h"

namespace vd {

// The API keys in the user's login keyring, one item per provider: service
// `service`, account the provider's stored text. The login keyring locks
// with the session, so a key is readable only while the user is logged in,
// and never leaves this computer through a file. Nothing here prompts.
class KeyringKeyStore final : public AIKeyStore {
 public:
  static constexpr const char* defaultService = "com.vandrel.app.apikey";

  explicit KeyringKeyStore(SecretStore& store, std::string service = defaultService);

  // A locked keyring, no keyring service or stored bytes that are not UTF-8
  // read as no key, with one log line saying why (never the key).
  std::optional<std::string> key(CloudProvider provider) override;

  // A non-empty key (trimmed) replaces the stored one in one step, so a
  // refusal leaves the earlier key in place; a blank one removes it, which
  // succeeds only once no item is left. A key with a control character
  // inside is refused before the keyring is asked.
  void setKey(const std::optional<std::string>& key, CloudProvider provider) override;

  // "Vandrel API key (Anthropic)" and the like: what keyring tools show.
  static std::string itemLabel(CloudProvider provider);

 private:
  SecretStore& store_;
  const std::string service_;
};

}  // namespace vd
