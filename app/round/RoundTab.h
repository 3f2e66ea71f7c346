#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>

namespace vd {

// The round menu's tabs, in the order of the tab row and of cycling with
// Tab. Each one's name is also its title.
enum class RoundTab { recent, pinned, snippets };

namespace RoundTabs {

inline constexpr std::array<RoundTab, 3> all{RoundTab::recent, RoundTab::pinned, RoundTab::snippets};

inline std::string_view title(RoundTab t) {
  switch (t) {
    case RoundTab::recent: return "Recent";
    case RoundTab::pinned: return "Pinned";
    case RoundTab::snippets: return "Snippets";
  }
  return "Recent";
}

// Nothing for any text that is not a title.
inline std::optional<RoundTab> fromTitle(std::string_view s) {
  for (RoundTab t : all)
    if (title(t) == s) return t;
  return std::nullopt;
}

// The tab after `t`, back to the first after the last.
inline RoundTab next(RoundTab t) {
  switch (t) {
    case RoundTab::recent: return RoundTab::pinned;
    case RoundTab::pinned: return RoundTab::snippets;
    case RoundTab::snippets: return RoundTab::recent;
  }
  return RoundTab::recent;
}

}  // namespace RoundTabs
}  // namespace vd
