#pragma once

#include <array>
#include <optional>
#include <string_view>

namespace vd {

// Which chat API dialect a cloud engine speaks. The stored text is the
// preference value and the keyring account of the provider's key.
enum class CloudProvider { anthropic, openAICompatible };

inline constexpr std::array<CloudProvider, 2> allCloudProviders = {CloudProvider::anthropic,
                                                                   CloudProvider::openAICompatible};

// "anthropic" or "openAICompatible".
std::string_view id(CloudProvider provider);
// "Anthropic" or "OpenAI-compatible".
std::string_view label(CloudProvider provider);
std::string_view defaultModel(CloudProvider provider);

// Exactly one of the two stored texts, case-sensitively.
std::optional<CloudProvider> cloudProviderFrom(std::string_view text);

}  // namespace vd
