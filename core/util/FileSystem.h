#pragma once

#include <sys/types.h>

#include <cstddef>
#include <filesystem>
#include <memory>
#include <string>
#include <system_error>

namespace vd {

// The few file operations that an atomic write needs, behind one narrow
// interface so that tests can make any step fail. Each operation returns an
// empty error_code on success and the operating system's error otherwise.
class FileSystem {
 public:
  virtual ~FileSystem() = default;

  virtual bool exists(const std::filesystem::path& path) = 0;
  // Creates a new, uniquely named file in `dir` whose name starts with
  // `prefix`, with the given mode, open for writing.
  virtual std::error_code createTemp(const std::filesystem::path& dir, const std::string& prefix,
                                     mode_t mode, int& fd, std::filesystem::path& created) = 0;
  virtual std::error_code write(int fd, const void* data, std::size_t size) = 0;
  virtual std::error_code sync(int fd) = 0;
  virtual std::error_code close(int fd) = 0;
  virtual std::error_code rename(const std::filesystem::path& from, const std::filesystem::path& to) = 0;
  virtual std::error_code remove(const std::filesystem::path& path) = 0;
  // Makes a finished rename durable; failures here lose nothing already done.
  virtual std::error_code syncFolder(const std::filesystem::path& dir) = 0;

  // The real file system, shared by everyone who does not substitute one.
  static std::shared_ptr<FileSystem> posix();
};

}  // namespace vd
