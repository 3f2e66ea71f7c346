#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "core/archive/ArchiveHistory.h"
#include "core/archive/ArchiveInput.h"
#include "core/model/Date.h"
#include "core/util/FileSystem.h"

// The history's archive: every clip but secrets, with its image, and every
// snippet, as one JSON file, plain or sealed under a passphrase ("VDARCH1",
// a 16-byte salt, then nonce, ciphertext and tag under the archive key).
// Export streams the history page by page into the file, so its memory
// does not grow with the history; import reads the file twice, first to
// check all of it and only then to store it, so a faulty file stores
// nothing. Errors are ArchiveError.
namespace vd::Archive {

inline constexpr std::string_view magic = "VDARCH1";
inline constexpr std::size_t saltSize = 16;
inline constexpr std::string_view format = "vandrel-archive-1";
inline constexpr int defaultPageSize = 200;

struct ExportOptions {
  // Absent: a plain archive. An empty passphrase is refused.
  std::optional<std::string> passphrase;
  Date now = 0;
  int pageSize = defaultPageSize;
  std::shared_ptr<FileSystem> fs = FileSystem::posix();
};

// Writes the archive to `to` atomically with mode 0600. On any failure no
// file is left and an earlier file under the name is untouched.
void exportTo(ArchiveHistory& history, const std::filesystem::path& to, const ExportOptions& options);

// The capture's rules that an imported text is screened by again.
struct ImportRules {
  Date now = 0;
  bool dontSaveSecrets = true;
  double secretHours = 24;
};

// Takes the archive's clips and snippets into the history; returns how
// many clips were taken in. Before anything is stored the whole input is
// authenticated (when sealed) and checked; a one-time code is never
// stored, and a secret is stored as one (with its expiry) or, when secrets
// are not saved, not at all.
std::int64_t importFrom(ArchiveInput& input, const std::optional<std::string>& passphrase,
                        ArchiveHistory& history, const ImportRules& rules);

}  // namespace vd::Archive
