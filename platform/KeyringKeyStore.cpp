#include "platform/KeyringKeyStore.h"

#include "core/ai/AIKeyStoreError.h"
#include "core/text/UnicodeText.h"
#include "core/util/Log.h"

namespace vd {
namespace {

using Status = SecretStore::Status;

// The part of the refusal sentence that says why; the store's own message
// may carry D-Bus detail, which only the "other failure" case needs.
std::string reasonOf(Status status, const std::string& message) {
  switch (status) {
    case Status::locked:
      return "the keyring is locked";
    case Status::unavailable:
      return "no keyring service is running";
    default:
      return message.empty() ? "no reason given" : message;
  }
}

void wipe(std::string& s) {
  volatile char* p = s.data();
  for (std::size_t i = 0; i < s.size(); ++i) p[i] = 0;
  s.clear();
}

void wipe(Bytes& b) {
  volatile std::uint8_t* p = b.data();
  for (std::size_t i = 0; i < b.size(); ++i) p[i] = 0;
  b.clear();
}

}  // namespace

KeyringKeyStore::KeyringKeyStore(SecretStore& store, std::string service)
    : store_(store), service_(std::move(service)) {}

std::string KeyringKeyStore::itemLabel(CloudProvider provider) {
  return "Vandrel API key (" + std::string(label(provider)) + ")";
}

std::optional<std::string> KeyringKeyStore::key(CloudProvider provider) {
  SecretStore::Found found = store_.find(service_, std::string(id(provider)));
  if (found.status == Status::notFound) return std::nullopt;
  const std::string who = "API key (" + std::string(id(provider)) + ")";
  if (found.status != Status::ok) {
    logInfo(who + " not read: " + reasonOf(found.status, found.message));
    return std::nullopt;
  }
  std::string text(found.data.begin(), found.data.end());
  wipe(found.data);
  if (!UnicodeText::isValidUtf8(text)) {
    wipe(text);
    logInfo(who + " not read: the stored bytes are not UTF-8 text");
    return std::nullopt;
  }
  return text;
}

void KeyringKeyStore::setKey(const std::optional<std::string>& key, CloudProvider provider) {
  const std::string account(id(provider));
  std::string trimmed = key ? AIKeys::trimmed(*key) : std::string();
  if (trimmed.empty()) {
    // Not UTF-8 at all is refused rather than taken for a blank removal.
    if (key && !UnicodeText::isValidUtf8(*key)) throw AIKeyStoreError::invalidKey();
    SecretStore::Changed removed = store_.remove(service_, account);
    if (removed.status != Status::ok && removed.status != Status::notFound) {
      logInfo("API key (" + account + ") not removed: " + reasonOf(removed.status, removed.message));
      throw AIKeyStoreError::refused(reasonOf(removed.status, removed.message));
    }
    return;
  }
  if (AIKeys::hasControlCharacter(trimmed)) {
    wipe(trimmed);
    throw AIKeyStoreError::invalidKey();
  }
  Bytes data(trimmed.begin(), trimmed.end());
  wipe(trimmed);
  SecretStore::Changed changed = store_.replace(service_, account, itemLabel(provider), data);
  wipe(data);
  if (changed.status != Status::ok) {
    logInfo("API key (" + account + ") not saved: " + reasonOf(changed.status, changed.message));
    throw AIKeyStoreError::refused(reasonOf(changed.status, changed.message));
  }
}

}  // namespace vd
