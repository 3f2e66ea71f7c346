#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <system_error>

#include "core/ai/LocalModel.h"

namespace vd {

// Where each model's files live under one root: a folder named after the
// model's id holding the model file, the partial download beside it, the
// marker of a verified install and the tag backup tools skip. A model whose
// names are not sound has no place here: every location is none and
// `remove` fails, so a manifest can never point outside the root.
class ModelStore {
 public:
  static constexpr const char* markerSuffix = ".verified";
  static constexpr const char* backupTagName = "CACHEDIR.TAG";

  explicit ModelStore(std::filesystem::path root) : root_(std::move(root)) {}

  const std::filesystem::path& root() const { return root_; }

  std::optional<std::filesystem::path> directory(const LocalModel& model) const;
  std::optional<std::filesystem::path> fileURL(const LocalModel& model) const;
  std::optional<std::filesystem::path> partURL(const LocalModel& model) const;
  std::optional<std::filesystem::path> markerURL(const LocalModel& model) const;
  std::optional<std::filesystem::path> backupTagURL(const LocalModel& model) const;

  // The file is `bytes` long and its marker names the model's digest with
  // the file's current size and modification time. Reads no model data.
  bool isInstalled(const LocalModel& model) const;

  // Sizes of the partial and the installed file; 0 when missing or unreadable.
  std::int64_t partialBytes(const LocalModel& model) const;
  std::int64_t installedBytes(const LocalModel& model) const;

  // Removes the model's folder with everything in it. A folder that is
  // already gone is no failure.
  std::error_code remove(const LocalModel& model) const;

  // Creates the root (a failure is ignored) and returns the space ordinary
  // users may still fill on its volume; 0 when it cannot be read.
  std::int64_t freeBytes() const;

  // After a verified install: records the digest with the file's size and
  // time, atomically, and tags the folder as a cache backup tools skip.
  std::error_code writeMarker(const LocalModel& model) const;
  std::error_code writeBackupTag(const LocalModel& model) const;

  // The marker's text for a file of this size and time.
  static std::string markerText(const std::string& sha256, std::int64_t size, std::int64_t mtimeNanos);

 private:
  std::filesystem::path root_;
};

}  // namespace vd
