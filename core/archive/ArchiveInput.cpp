#include "core/archive/ArchiveInput.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <system_error>

#include "core/archive/ArchiveError.h"

namespace vd {
namespace {

std::error_code lastError() { return {errno, std::generic_category()}; }

class FileInput final : public ArchiveInput {
 public:
  explicit FileInput(const std::filesystem::path& path) {
    fd_ = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd_ < 0) throw ArchiveError::file(lastError());
    struct stat st{};
    if (::fstat(fd_, &st) != 0) {
      const auto e = lastError();
      ::close(fd_);
      throw ArchiveError::file(e);
    }
    if (S_ISDIR(st.st_mode)) {
      ::close(fd_);
      throw ArchiveError::file(std::make_error_code(std::errc::is_a_directory));
    }
    size_ = static_cast<std::uint64_t>(st.st_size);
  }
  ~FileInput() override { ::close(fd_); }

  std::uint64_t size() override { return size_; }
  std::size_t readAt(std::uint64_t offset, void* out, std::size_t n) override {
    std::size_t done = 0;
    while (done < n) {
      const ssize_t r = ::pread(fd_, static_cast<char*>(out) + done, n - done, static_cast<off_t>(offset + done));
      if (r < 0 && errno == EINTR) continue;
      if (r < 0) throw ArchiveError::file(lastError());
      if (r == 0) break;
      done += static_cast<std::size_t>(r);
    }
    return done;
  }

 private:
  int fd_ = -1;
  std::uint64_t size_ = 0;
};

class MemoryInput final : public ArchiveInput {
 public:
  explicit MemoryInput(std::string_view data) : data_(data) {}
  std::uint64_t size() override { return data_.size(); }
  std::size_t readAt(std::uint64_t offset, void* out, std::size_t n) override {
    if (offset >= data_.size()) return 0;
    const std::size_t k = std::min<std::size_t>(n, data_.size() - static_cast<std::size_t>(offset));
    std::memcpy(out, data_.data() + offset, k);
    return k;
  }

 private:
  std::string_view data_;
};

}  // namespace

std::unique_ptr<ArchiveInput> ArchiveInput::file(const std::filesystem::path& path) {
  return std::make_unique<FileInput>(path);
}

std::unique_ptr<ArchiveInput> ArchiveInput::bytes(std::string_view data) { return std::make_unique<MemoryInput>(data); }

}  // namespace vd
