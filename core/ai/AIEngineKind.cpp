#include "core/ai/AIEngineKind.h"

namespace vd {
namespace {

struct Row {
  AIEngineKind kind;
  std::string_view id;
  std::string_view label;
};

constexpr std::array<Row, 3> rows = {{
    {AIEngineKind::apple, "apple", "System language model"},
    {AIEngineKind::local, "local", "Model on this computer"},
    {AIEngineKind::cloud, "cloud", "Your API key"},
}};

const Row& rowOf(AIEngineKind kind) { return rows[static_cast<std::size_t>(kind)]; }

}  // namespace

std::string_view id(AIEngineKind kind) { return rowOf(kind).id; }

std::string_view label(AIEngineKind kind) { return rowOf(kind).label; }

std::optional<AIEngineKind> engineKindFrom(std::string_view text) {
  for (const Row& r : rows) {
    if (r.id == text) return r.kind;
  }
  return std::nullopt;
}

}  // namespace vd
