#pragma once

#include <cerrno>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <system_error>

#include "core/util/FileSystem.h"

namespace vd::test {

// The real file system with one step made to fail on demand, and a count of
// how often each step ran.
class FaultyFileSystem final : public FileSystem {
 public:
  enum class Step { createTemp, write, sync, close, rename };

  void failAt(Step step, int error = EIO) {
    failing_ = step;
    error_ = error;
  }
  int calls(Step step) const {
    auto it = calls_.find(step);
    return it == calls_.end() ? 0 : it->second;
  }

  bool exists(const std::filesystem::path& path) override { return real_->exists(path); }
  std::error_code createTemp(const std::filesystem::path& dir, const std::string& prefix, mode_t mode, int& fd,
                             std::filesystem::path& created) override {
    if (auto ec = hit(Step::createTemp)) return ec;
    return real_->createTemp(dir, prefix, mode, fd, created);
  }
  std::error_code write(int fd, const void* data, std::size_t size) override {
    if (auto ec = hit(Step::write)) {
      // Fail half-way, as a full disk does.
      real_->write(fd, data, size / 2);
      return ec;
    }
    return real_->write(fd, data, size);
  }
  std::error_code sync(int fd) override {
    if (auto ec = hit(Step::sync)) return ec;
    return real_->sync(fd);
  }
  std::error_code close(int fd) override {
    std::error_code real = real_->close(fd);  // the descriptor is gone either way
    if (auto ec = hit(Step::close)) return ec;
    return real;
  }
  std::error_code rename(const std::filesystem::path& from, const std::filesystem::path& to) override {
    if (auto ec = hit(Step::rename)) return ec;
    return real_->rename(from, to);
  }
  std::error_code remove(const std::filesystem::path& path) override { return real_->remove(path); }
  std::error_code syncFolder(const std::filesystem::path& dir) override { return real_->syncFolder(dir); }

 private:
  std::error_code hit(Step step) {
    ++calls_[step];
    if (failing_ && *failing_ == step) return {error_, std::generic_category()};
    return {};
  }

  std::shared_ptr<FileSystem> real_ = FileSystem::posix();
  std::optional<Step> failing_;
  int error_ = EIO;
  std::map<Step, int> calls_;
};

}  // namespace vd::test
