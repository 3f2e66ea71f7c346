#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "core/model/ClipRecord.h"

// The post-copy card's texts for a clip. A secret never shows: its main
// line is twelve bullets.
namespace vd::PopupText {

// The longest line handed to a view, in code points; the view elides what
// it cannot fit.
inline constexpr std::size_t kMaxShown = 1000;

enum class Cut { end, middle };

// "Copied · Text · Notes", or one of the three secret captions.
std::string caption(const ClipRecord& clip);
// The clip's first line as the card shows it.
std::string mainLine(const ClipRecord& clip);
// "Tracking removed from <host>" for a cleaned link; none otherwise.
std::optional<std::string> trackingLine(const ClipRecord& clip);

// Any text as one line for a view: line breaks become blanks, other
// control characters and the bidirectional controls (which could make the
// line read otherwise than it is) go, ill-formed UTF-8 is repaired, and
// more than kMaxShown code points are cut at the end or in the middle with
// "…".
std::string oneLine(std::string_view text, Cut cut = Cut::end);
// The control and bidirectional control characters oneLine drops.
bool isHidden(char32_t c);

}  // namespace vd::PopupText
