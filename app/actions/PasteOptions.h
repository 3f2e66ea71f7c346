#pragma once

#include <string>
#include <vector>

#include "app/actions/PasteOption.h"
#include "core/model/ClipRecord.h"

// The ways a clip can be pasted, as the paste-as row offers them.
namespace vd::PasteOptions {

// Texts from this size on get their transformed options off the main
// thread; the options that need no transform show at once.
inline constexpr std::size_t kAsyncBytes = std::size_t(64) << 10;

// The options that need no transform: all of an image's or a link's, the
// first two of a text's, none of a file's or a colour's.
std::vector<PasteOption> immediate(const ClipRecord& clip);
// The transformed options of a text kind, in their fixed order; each
// transform that refuses the text leaves its chip out. None for the other
// kinds. Pure: runs on any thread.
std::vector<PasteOption> transformed(const ClipRecord& clip);
// Both, in order.
std::vector<PasteOption> of(const ClipRecord& clip);

// Whether the paste-as row shows for the clip: images always, cleaned links
// always, every other clip with options only while `showPasteAs` is on.
bool rowShows(const ClipRecord& clip, bool showPasteAs);

// What Paste writes: the option of that title while the row shows, else (or
// when no option has that title any more) the clip as copied.
PasteMode chosenMode(const std::vector<PasteOption>& options, const std::string& chosenTitle, bool rowShown);

}  // namespace vd::PasteOptions
