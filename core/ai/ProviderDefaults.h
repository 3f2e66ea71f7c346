#pragma once

#include <string>

#include "core/ai/CloudProvider.h"

namespace vd {

// The providers' public base addresses (scheme and host only). They are
// settings of the build; tests pass their own to point a default at a
// server on loopback.
struct ProviderDefaults {
  std::string anthropicBase;
  std::string openAIBase;

  // The addresses this build was configured with.
  static const ProviderDefaults& build();

  const std::string& base(CloudProvider provider) const {
    return provider == CloudProvider::anthropic ? anthropicBase : openAIBase;
  }

  bool operator==(const ProviderDefaults&) const = default;
};

}  // namespace vd
