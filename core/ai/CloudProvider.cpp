#include "core/ai/CloudProvider.h"

namespace vd {
namespace {

struct Row {
  CloudProvider provider;
  std::string_view id;
  std::string_view label;
  std::string_view model;
};

constexpr std::array<Row, 2> rows = {{
    {CloudProvider::anthropic, "anthropic", "Anthropic", "claude-haiku-5-5"},
    {CloudProvider::openAICompatible, "openAICompatible", "OpenAI-compatible", "gpt-6-luna"},
}};

const Row& rowOf(CloudProvider p) { return rows[static_cast<std::size_t>(p)]; }

}  // namespace

std::string_view id(CloudProvider provider) { return rowOf(provider).id; }
std::string_view label(CloudProvider provider) { return rowOf(provider).label; }
std::string_view defaultModel(CloudProvider provider) { return rowOf(provider).model; }

std::optional<CloudProvider> cloudProviderFrom(std::string_view text) {
  for (const Row& r : rows) {
    if (r.id == text) return r.provider;
  }
  return std::nullopt;
}

}  // namespace vd
