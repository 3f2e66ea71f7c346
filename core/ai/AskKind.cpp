#include "core/ai/AskKind.h"

namespace vd {

std::string_view id(AskKind kind) {
  switch (kind) {
    case AskKind::any: return "any";
    case AskKind::link: return "link";
    case AskKind::email: return "email";
    case AskKind::phone: return "phone";
    case AskKind::number: return "number";
    case AskKind::code: return "code";
    case AskKind::address: return "address";
  }
  return "any";
}

std::optional<AskKind> askKindFrom(std::string_view text) {
  for (AskKind kind : allAskKinds) {
    if (id(kind) == text) return kind;
  }
  return std::nullopt;
}

}  // namespace vd
