#pragma once

#include <string>

#include "core/model/Bytes.h"

namespace vd {

// The user's keyring of generic passwords: items found by a service and an
// account. Every answer says definitely what happened: `notFound` only when
// the keyring was asked and has no such item, never because it could not be
// asked; callers create secrets only on `notFound`. The history key only
// ever uses `find` and `add`, so it is never changed once stored; `replace`
// and `remove` are for secrets the user changes, such as API keys.
class SecretStore {
 public:
  enum class Status {
    ok,
    notFound,     // find: the keyring answered that there is no such item
    duplicate,    // add: an item with that service and account exists already
    locked,       // the keyring (or the collection holding the item) is locked
    unavailable,  // no keyring service answered
    failed,       // any other failure; see message
  };

  struct Found {
    Status status = Status::failed;
    Bytes data;           // the item's secret when status is ok
    std::string message;  // the cause when status is not ok; never the secret
  };

  struct Added {
    Status status = Status::failed;
    std::string message;
  };

  struct Changed {
    Status status = Status::failed;  // ok when the change is complete
    std::string message;
  };

  virtual ~SecretStore() = default;

  // The data of the one item with this service and account.
  virtual Found find(const std::string& service, const std::string& account) = 0;

  // Adds an item only when none exists with that service and account; an
  // existing one is never replaced.
  virtual Added add(const std::string& service, const std::string& account, const std::string& label,
                    const Bytes& data) = 0;

  // Makes `data` the secret of the item with this service and account: the
  // one matching item keeps its identity and gets the new secret in one
  // step (it holds either the old or the new one, never none); without a
  // match, an item is created. With several matches the first is set and
  // only then the others deleted. On failure the stored secret is
  // unchanged.
  virtual Changed replace(const std::string& service, const std::string& account, const std::string& label,
                          const Bytes& data) = 0;

  // Deletes every item with this service and account. No such item is
  // success; a keyring that could not be asked or would not delete is not.
  virtual Changed remove(const std::string& service, const std::string& account) = 0;
};

}  // namespace vd
