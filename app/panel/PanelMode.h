#pragma once

namespace vd {

// What the notch panel shows now: nothing, the post-copy pop-up, or the
// open panel.
enum class PanelMode { closed, popup, open };

}  // namespace vd
