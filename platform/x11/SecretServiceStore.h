#pragma once

#include "platform/SecretStore.h"

namespace vd {

// The keyring through the freedesktop Secret Service (libsecret), as run by
// gnome-keyring, KWallet or KeePassXC. Items carry the attributes `service`
// and `account`. It never prompts: a locked item, or a locked collection
// that might hold the item unseen, is reported as `locked`, so that a
// keyring that could not be read is never mistaken for one without the item.
class SecretServiceStore final : public SecretStore {
 public:
  Found find(const std::string& service, const std::string& account) override;
  Added add(const std::string& service, const std::string& account, const std::string& label,
            const Bytes& data) override;
  Changed replace(const std::string& service, const std::string& account, const std::string& label,
                  const Bytes& data) override;
  Changed remove(const std::string& service, const std::string& account) override;

  // The item schema: name and attribute names, for tools and tests that
  // inspect the keyring directly.
  static const char* schemaName();
};

}  // namespace vd
