#include "core/policy/PasteboardClassifier.h"

#include <algorithm>
#include <initializer_list>
#include <set>
#include <string_view>

namespace vd::PasteboardClassifier {

std::optional<ClipKind> kind(const std::vector<std::string>& types) {
  const std::set<std::string, std::less<>> present(types.begin(), types.end());
  const auto has = [&](std::string_view t) { return present.contains(t); };
  const auto any = [&](std::initializer_list<std::string_view> ts) {
    return std::any_of(ts.begin(), ts.end(), has);
  };
  if (has("public.file-url")) return ClipKind::file;
  if (has("com.apple.cocoa.pasteboard.color")) return ClipKind::color;
  if (has("public.url") && !has("public.rtf") && !has("public.html")) return ClipKind::url;
  if (any({"public.rtf", "public.html", "com.apple.flat-rtfd", "com.apple.webarchive"})) {
    return ClipKind::richText;
  }
  if (any({"public.utf8-plain-text", "NSStringPboardType", "public.plain-text",
           "public.utf16-plain-text"})) {
    return ClipKind::text;
  }
  if (any({"public.png", "public.tiff", "public.jpeg", "public.heic", "com.compuserve.gif",
           "public.image"})) {
    return ClipKind::image;
  }
  return std::nullopt;
}

}  // namespace vd::PasteboardClassifier
