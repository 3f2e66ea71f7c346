#pragma once

namespace vd {

// Which drop-down of the panel is open.
enum class PanelMenu { scope, filter };

}  // namespace vd
