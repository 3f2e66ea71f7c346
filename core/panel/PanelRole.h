#pragma once

namespace vd {

// The floating surface a dismissal is judged for.
enum class PanelRole { window, roundMenu, popup };

}  // namespace vd
