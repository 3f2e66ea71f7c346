#pragma once

#include <filesystem>
#include <optional>

namespace vd {

// An exclusive advisory lock (flock) on a file in the data folder, held for
// as long as the object lives, so that a second running instance never
// opens the same history. Moving the object moves the lock.
class InstanceLock {
 public:
  enum class Outcome { acquired, heldElsewhere, unavailable };

  InstanceLock() = default;
  ~InstanceLock();
  InstanceLock(InstanceLock&& other) noexcept;
  InstanceLock& operator=(InstanceLock&& other) noexcept;
  InstanceLock(const InstanceLock&) = delete;
  InstanceLock& operator=(const InstanceLock&) = delete;

  // Takes the lock without waiting. `heldElsewhere` when another process
  // (or another open of the file) holds it; `unavailable` when the file
  // cannot be opened or the file system has no locks.
  static Outcome acquire(const std::filesystem::path& file, InstanceLock& lock);

  bool held() const { return fd_ >= 0; }

 private:
  int fd_ = -1;
};

}  // namespace vd
