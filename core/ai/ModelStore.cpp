#include "core/ai/ModelStore.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cerrno>

#include "core/util/AtomicFile.h"

namespace vd {

namespace {

std::int64_t sizeAt(const std::optional<std::filesystem::path>& path) {
  struct stat info {};
  if (!path || ::stat(path->c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return 0;
  return static_cast<std::int64_t>(info.st_size);
}

std::int64_t nanos(const struct timespec& t) {
  return static_cast<std::int64_t>(t.tv_sec) * 1'000'000'000 + t.tv_nsec;
}

// Small files only: the marker is one line.
std::optional<std::string> readSmall(const std::filesystem::path& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
  if (fd < 0) return std::nullopt;
  char buffer[256];
  const ssize_t n = ::read(fd, buffer, sizeof buffer);
  ::close(fd);
  if (n < 0 || n == static_cast<ssize_t>(sizeof buffer)) return std::nullopt;
  return std::string(buffer, static_cast<std::size_t>(n));
}

}  // namespace

std::optional<std::filesystem::path> ModelStore::directory(const LocalModel& model) const {
  if (!model.isSound()) return std::nullopt;
  return root_ / model.id;
}

std::optional<std::filesystem::path> ModelStore::fileURL(const LocalModel& model) const {
  auto dir = directory(model);
  if (!dir) return std::nullopt;
  return *dir / model.file;
}

std::optional<std::filesystem::path> ModelStore::partURL(const LocalModel& model) const {
  auto dir = directory(model);
  if (!dir) return std::nullopt;
  return *dir / (model.file + ".part");
}

std::optional<std::filesystem::path> ModelStore::markerURL(const LocalModel& model) const {
  auto dir = directory(model);
  if (!dir) return std::nullopt;
  return *dir / (model.file + markerSuffix);
}

std::optional<std::filesystem::path> ModelStore::backupTagURL(const LocalModel& model) const {
  auto dir = directory(model);
  if (!dir) return std::nullopt;
  return *dir / backupTagName;
}

std::string ModelStore::markerText(const std::string& sha256, std::int64_t size, std::int64_t mtimeNanos) {
  return sha256 + " " + std::to_string(size) + " " + std::to_string(mtimeNanos) + "\n";
}

bool ModelStore::isInstalled(const LocalModel& model) const {
  const auto file = fileURL(model);
  if (!file) return false;
  struct stat info {};
  if (::stat(file->c_str(), &info) != 0 || !S_ISREG(info.st_mode) ||
      static_cast<std::int64_t>(info.st_size) != model.bytes) {
    return false;
  }
  const auto marker = readSmall(*markerURL(model));
  return marker && *marker == markerText(model.sha256, info.st_size, nanos(info.st_mtim));
}

std::int64_t ModelStore::partialBytes(const LocalModel& model) const { return sizeAt(partURL(model)); }

std::int64_t ModelStore::installedBytes(const LocalModel& model) const { return sizeAt(fileURL(model)); }

std::error_code ModelStore::remove(const LocalModel& model) const {
  const auto dir = directory(model);
  if (!dir) return std::make_error_code(std::errc::invalid_argument);
  std::error_code error;
  std::filesystem::remove_all(*dir, error);
  return error;
}

std::int64_t ModelStore::freeBytes() const {
  std::error_code ignored;
  std::filesystem::create_directories(root_, ignored);
  struct statvfs info {};
  if (::statvfs(root_.c_str(), &info) != 0) return 0;
  return static_cast<std::int64_t>(info.f_bavail) * static_cast<std::int64_t>(info.f_frsize);
}

std::error_code ModelStore::writeMarker(const LocalModel& model) const {
  const auto file = fileURL(model);
  if (!file) return std::make_error_code(std::errc::invalid_argument);
  struct stat info {};
  if (::stat(file->c_str(), &info) != 0) return {errno, std::generic_category()};
  const std::string text = markerText(model.sha256, info.st_size, nanos(info.st_mtim));
  return AtomicFile::write(*FileSystem::posix(), *markerURL(model), Bytes(text.begin(), text.end()));
}

std::error_code ModelStore::writeBackupTag(const LocalModel& model) const {
  const auto tag = backupTagURL(model);
  if (!tag) return std::make_error_code(std::errc::invalid_argument);
  static const std::string text =
      "Signature: 8a477f597d28d172789f06886806bc55\n"
      "# This folder holds a downloaded model that can be fetched again.\n";
  return AtomicFile::write(*FileSystem::posix(), *tag, Bytes(text.begin(), text.end()));
}

}  // namespace vd
