#pragma once

#include <sys/types.h>

#include <filesystem>
#include <system_error>

#include "core/model/Bytes.h"
#include "core/util/FileSystem.h"

namespace vd::AtomicFile {

// Writes `data` to `path` so that `path` either holds all of it or is left
// as it was: a hidden temporary file in the same folder is written, flushed
// to disk and renamed into place. On any failure the temporary file is
// removed and the first error is returned.
std::error_code write(FileSystem& fs, const std::filesystem::path& path, const Bytes& data,
                      mode_t mode = 0600);

}  // namespace vd::AtomicFile
