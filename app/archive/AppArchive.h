#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

namespace vd {

class AppModel;
class ImageCodec;
class Settings;

// The storage page's export and import over the running application's
// history, blob files and settings. Main thread. Failures are ArchiveError,
// whose sentence is the one to show.
namespace AppArchive {

// A successful export sets Settings.lastBackup; a failed one leaves it, and
// any earlier file, untouched.
void exportPlain(AppModel& model, Settings& settings, const std::filesystem::path& to);
void exportEncrypted(AppModel& model, Settings& settings, const std::string& passphrase,
                     const std::filesystem::path& to);

// Returns the number of clips taken in and reloads the model's list.
// `codec` makes the thumbnails of imported images; without one they get
// none.
std::int64_t importFile(AppModel& model, Settings& settings, const std::filesystem::path& from,
                        const std::optional<std::string>& passphrase, ImageCodec* codec);

}  // namespace AppArchive
}  // namespace vd
