#pragma once

#include <filesystem>
#include <memory>
#include <string_view>

#include "core/util/FileSystem.h"

namespace vd {

// A file written piece by piece that appears under its name only when it
// is whole: a private (0600) temporary file beside the target, flushed to
// disk and renamed over it by commit(). Until then, and after any failure
// or if commit() is never reached, the target is left as it was and the
// temporary file is removed. Throws ArchiveError (file).
class AtomicOutput {
 public:
  AtomicOutput(std::shared_ptr<FileSystem> fs, std::filesystem::path target);
  ~AtomicOutput();
  AtomicOutput(const AtomicOutput&) = delete;
  AtomicOutput& operator=(const AtomicOutput&) = delete;

  void write(const void* data, std::size_t size);
  void commit();

 private:
  void abandon();

  std::shared_ptr<FileSystem> fs_;
  std::filesystem::path target_;
  std::filesystem::path temp_;
  int fd_ = -1;
  bool done_ = false;
};

}  // namespace vd
