#include "core/util/AtomicFile.h"

namespace vd::AtomicFile {

std::error_code write(FileSystem& fs, const std::filesystem::path& path, const Bytes& data, mode_t mode) {
  const std::filesystem::path dir = path.has_parent_path() ? path.parent_path() : std::filesystem::path(".");
  int fd = -1;
  std::filesystem::path temp;
  if (std::error_code ec = fs.createTemp(dir, "." + path.filename().string() + ".tmp-", mode, fd, temp))
    return ec;

  std::error_code ec = fs.write(fd, data.data(), data.size());
  if (!ec) ec = fs.sync(fd);
  std::error_code closed = fs.close(fd);
  if (!ec) ec = closed;
  if (!ec) ec = fs.rename(temp, path);
  if (ec) {
    fs.remove(temp);
    return ec;
  }
  fs.syncFolder(dir);
  return {};
}

}  // namespace vd::AtomicFile
