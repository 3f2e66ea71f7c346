#include "core/archive/AtomicOutput.h"

#include <cerrno>

#include "core/archive/ArchiveError.h"

namespace vd {

AtomicOutput::AtomicOutput(std::shared_ptr<FileSystem> fs, std::filesystem::path target)
    : fs_(std::move(fs)), target_(std::move(target)) {
  std::error_code ec;
  // Caught before anything is written: the rename would fail only at the end.
  if (std::filesystem::is_directory(target_, ec)) throw ArchiveError::file(std::make_error_code(std::errc::is_a_directory));
  const auto dir = target_.has_parent_path() ? target_.parent_path() : std::filesystem::path(".");
  if (auto e = fs_->createTemp(dir, "." + target_.filename().string() + ".", 0600, fd_, temp_)) {
    fd_ = -1;
    throw ArchiveError::file(e);
  }
}

AtomicOutput::~AtomicOutput() {
  if (!done_) abandon();
}

void AtomicOutput::abandon() {
  if (fd_ >= 0) fs_->close(fd_);
  fd_ = -1;
  if (!temp_.empty()) fs_->remove(temp_);
  temp_.clear();
  done_ = true;
}

void AtomicOutput::write(const void* data, std::size_t size) {
  if (done_ || size == 0) return;
  if (auto e = fs_->write(fd_, data, size)) {
    abandon();
    throw ArchiveError::file(e);
  }
}

void AtomicOutput::commit() {
  if (done_) return;
  std::error_code e = fs_->sync(fd_);
  if (!e) {
    e = fs_->close(fd_);
    fd_ = -1;
  }
  if (!e) e = fs_->rename(temp_, target_);
  if (e) {
    abandon();
    throw ArchiveError::file(e);
  }
  temp_.clear();
  done_ = true;
  fs_->syncFolder(target_.has_parent_path() ? target_.parent_path() : std::filesystem::path("."));
}

}  // namespace vd
