#include "app/kit/KindStyle.h"

namespace vd::KindStyle {

Look of(ClipKind kind, bool secret, std::string_view meta) {
  if (secret) return {meta == "One-time code" ? "number.circle.fill" : "lock.fill", "red"};
  switch (kind) {
    case ClipKind::text: return {"text.alignleft", "gray"};
    case ClipKind::richText: return {"textformat", "gray"};
    case ClipKind::image: return {"photo", "pink"};
    case ClipKind::file: return {"doc", "orange"};
    case ClipKind::color: return {"eyedropper.halffull", "teal"};
    case ClipKind::url: return {"link", "blue"};
    case ClipKind::code: return {"chevron.left.forwardslash.chevron.right", "indigo"};
    case ClipKind::json: return {"curlybraces", "indigo"};
  }
  return {"text.alignleft", "gray"};
}

}  // namespace vd::KindStyle
