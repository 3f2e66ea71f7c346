#include "app/snippets/SnippetKeys.h"

#include <X11/keysym.h>

#include <algorithm>
#include <array>
#include <utility>

namespace vd::SnippetKeys {
namespace {

enum class Role { reset, tab, space, backspace };

// Sorted by keysym, for a binary search.
constexpr auto kTable = [] {
  std::array<std::pair<std::uint32_t, Role>, 18> t{{
      {XK_space, Role::space},
      {XK_ISO_Left_Tab, Role::tab},
      {XK_BackSpace, Role::backspace},
      {XK_Tab, Role::tab},
      {XK_Return, Role::reset},
      {XK_Escape, Role::reset},
      {XK_Home, Role::reset},
      {XK_Left, Role::reset},
      {XK_Up, Role::reset},
      {XK_Right, Role::reset},
      {XK_Down, Role::reset},
      {XK_Page_Up, Role::reset},
      {XK_Page_Down, Role::reset},
      {XK_End, Role::reset},
      {XK_KP_Enter, Role::reset},
      {XK_F2, Role::reset},
      {XK_F4, Role::reset},
      {XK_Delete, Role::reset},
  }};
  std::sort(t.begin(), t.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  return t;
}();

}  // namespace

SnippetKey keyFor(std::uint32_t keysym, const std::string& text) {
  const auto it = std::lower_bound(kTable.begin(), kTable.end(), keysym,
                                   [](const auto& e, std::uint32_t k) { return e.first < k; });
  if (it != kTable.end() && it->first == keysym) {
    switch (it->second) {
      case Role::reset: return SnippetKey::resetKey();
      case Role::tab: return SnippetKey::boundaryOf("\t");
      case Role::space: return SnippetKey::boundaryOf(" ");
      case Role::backspace: return SnippetKey::backspaceKey();
    }
  }
  if (text.empty()) return SnippetKey::resetKey();
  return SnippetKey::typed(text);
}

}  // namespace vd::SnippetKeys
