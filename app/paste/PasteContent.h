#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "app/paste/PasteMode.h"
#include "core/model/Bytes.h"
#include "core/model/ClipRecord.h"
#include "core/policy/PasteboardPolicy.h"
#include "core/store/BlobStore.h"

namespace vd {

// Clipboard type identifiers the paste service writes. The platform layer
// maps them to X11 targets.
namespace PasteTypes {
inline constexpr std::string_view string = "public.utf8-plain-text";
inline constexpr std::string_view rtf = "public.rtf";
inline constexpr std::string_view html = "public.html";
inline constexpr std::string_view png = "public.png";
inline constexpr std::string_view tiff = "public.tiff";
inline constexpr std::string_view own = "com.vandrel.own";
inline constexpr std::string_view transient = PasteboardPolicy::transient;
}  // namespace PasteTypes

// Opens a blob by its file name (the part of a blob reference after the
// colon): its plaintext, or nothing when the file is missing, unreadable or
// does not open under the history key.
using BlobOpener = std::function<std::optional<Bytes>(const std::string& name)>;

// The opener over the history's blob folder; the store must outlive it.
inline BlobOpener blobOpener(const BlobStore& store) {
  return [&store](const std::string& name) { return store.load(name); };
}

// What one write of a clip puts on the clipboard, before the markers: typed
// data in write order and, for file clips, the URLs.
struct PasteContent {
  std::vector<std::pair<std::string, Bytes>> data;
  std::vector<std::string> fileURLs;

  // False when the clip's content could not be had at all (an image whose
  // payload is gone, a file clip without one usable URL): writing it would
  // leave only the markers.
  bool hasContent() const { return !data.empty() || !fileURLs.empty(); }

  bool operator==(const PasteContent&) const = default;
};

// The content of `clip` written in `mode`. A missing or unopenable blob
// skips that representation only.
PasteContent pasteContent(const ClipRecord& clip, const PasteMode& mode, const BlobOpener& blobs);

// The clip's name on the Accessibility permission card.
std::string permissionCardTitle(const ClipRecord& clip);

}  // namespace vd
