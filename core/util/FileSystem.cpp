#include "core/util/FileSystem.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <vector>

namespace vd {
namespace {

std::error_code lastError() { return {errno, std::generic_category()}; }

class PosixFileSystem final : public FileSystem {
 public:
  bool exists(const std::filesystem::path& path) override {
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0;
  }

  std::error_code createTemp(const std::filesystem::path& dir, const std::string& prefix, mode_t mode,
                             int& fd, std::filesystem::path& created) override {
    std::string pattern = (dir / (prefix + "XXXXXX")).string();
    std::vector<char> buf(pattern.begin(), pattern.end());
    buf.push_back('\0');
    fd = ::mkostemp(buf.data(), O_CLOEXEC);
    if (fd < 0) return lastError();
    created = buf.data();
    // mkostemp makes 0600 already; the explicit mode keeps that independent of libc.
    if (::fchmod(fd, mode) != 0) {
      std::error_code ec = lastError();
      ::close(fd);
      ::unlink(created.c_str());
      fd = -1;
      return ec;
    }
    return {};
  }

  std::error_code write(int fd, const void* data, std::size_t size) override {
    const char* p = static_cast<const char*>(data);
    while (size > 0) {
      ssize_t n = ::write(fd, p, size);
      if (n < 0) {
        if (errno == EINTR) continue;
        return lastError();
      }
      p += n;
      size -= static_cast<std::size_t>(n);
    }
    return {};
  }

  std::error_code sync(int fd) override { return ::fsync(fd) == 0 ? std::error_code{} : lastError(); }

  std::error_code close(int fd) override {
    // Linux releases the descriptor even when close reports an error, so
    // it is never retried; the error still means the data may be lost.
    return ::close(fd) == 0 ? std::error_code{} : lastError();
  }

  std::error_code rename(const std::filesystem::path& from, const std::filesystem::path& to) override {
    return ::rename(from.c_str(), to.c_str()) == 0 ? std::error_code{} : lastError();
  }

  std::error_code remove(const std::filesystem::path& path) override {
    return ::unlink(path.c_str()) == 0 ? std::error_code{} : lastError();
  }

  std::error_code syncFolder(const std::filesystem::path& dir) override {
    int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return lastError();
    std::error_code ec = ::fsync(fd) == 0 ? std::error_code{} : lastError();
    ::close(fd);
    return ec;
  }
};

}  // namespace

std::shared_ptr<FileSystem> FileSystem::posix() {
  static const std::shared_ptr<FileSystem> fs = std::make_shared<PosixFileSystem>();
  return fs;
}

}  // namespace vd
