#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/ai/AIError.h"
#include "core/ai/CloudProvider.h"
#include "core/ai/ProviderDefaults.h"

namespace vd {

// Where a cloud engine sends, and with which model: the base address as
// the user typed it and the model name, both trimmed, or the provider's
// defaults.
struct CloudConfig {
  static constexpr const char* exampleAddress = "https://api.example.com";

  CloudProvider provider = CloudProvider::anthropic;
  std::string baseURL;
  std::string model;

  // Blank or absent values take the provider's defaults from `defaults`.
  explicit CloudConfig(CloudProvider provider, std::optional<std::string_view> baseURL = std::nullopt,
                       std::optional<std::string_view> model = std::nullopt,
                       const ProviderDefaults& defaults = ProviderDefaults::build());

  // The base address without slashes and spaces at its ends, when it is a
  // URL with a scheme and a host this system can use (a sane length, valid
  // UTF-8, a port in range); none otherwise.
  std::optional<std::string> url() const;
  // The host of `url` (IPv6 literals without their brackets); the typed
  // text itself when there is none. Not lowercased: it is what the user is
  // told the text goes to.
  std::string host() const;
  // The host names one of this computer's loopback addresses. Such an
  // address may use plain http and is never counted as leaving.
  bool isThisMac() const;
  // The only addresses an on-this-computer host may be connected to
  // ("localhost" is 127.0.0.1 and ::1, whatever a resolver says); empty
  // for every other host.
  std::vector<std::string> loopbackAddresses() const;

  // Why the configuration cannot be used, the first problem found: the
  // address, then its scheme, then the model. None when it can.
  std::optional<AIError> validate() const;

  // The chat URL: the base address with the provider's path appended
  // ("/messages" or "/chat/completions" after a final "/v1", else with
  // "/v1" before it). None when `url` is none.
  std::optional<std::string> endpoint() const;

  // The defaults this configuration was made with; the cloud engine asks
  // them for the OpenAI provider's own host.
  const ProviderDefaults& defaults() const { return defaults_; }

  // Provider, address and model.
  bool operator==(const CloudConfig& other) const {
    return provider == other.provider && baseURL == other.baseURL && model == other.model;
  }

 private:
  ProviderDefaults defaults_;
};

}  // namespace vd
