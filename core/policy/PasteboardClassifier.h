#pragma once

#include <optional>
#include <string>
#include <vector>

#include "core/model/ClipKind.h"

// The clip kind a pasteboard is read as, from its type identifiers alone.
// Code, JSON and the final link and colour decisions come from the text.
namespace vd::PasteboardClassifier {

// Nothing when no type is one the watcher can read.
std::optional<ClipKind> kind(const std::vector<std::string>& types);

}  // namespace vd::PasteboardClassifier
