#pragma once

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/ai/LocalModel.h"
#include "core/ai/ModelState.h"
#include "core/ai/ModelStore.h"
#include "core/util/FileSystem.h"

namespace vd {

// Downloads model files into a ModelStore: resumes by "Range" from the
// partial file, checks the finished file's size and SHA-256, and only then
// moves it into place and marks it verified. Every job, transfer and
// report lives on one thread of the downloader's own, which drives a
// libcurl multi handle; `start`, `pause` and `remove` post their work
// there and return at once. Several models download at the same time.
class ModelDownloader {
 public:
  using StateCallback = std::function<void(const LocalModel&, const ModelState&)>;

  // What tests replace; every empty member takes the real one.
  struct Seams {
    // For tests only, never reachable from a setting: a CA file to trust
    // instead of the system's, and resolver entries ("host:port:address").
    std::string caFile;
    std::vector<std::string> resolve;
    // Seconds without a byte that end a transfer.
    double idleLimit = 60;
    // The free space on the store's volume.
    std::function<std::int64_t()> freeBytes;
    // Writes into the partial file and the install's rename.
    std::shared_ptr<FileSystem> files;
    // Runs on the digest's thread before the file is read.
    std::function<void(const LocalModel&)> beforeDigest;
  };

  static constexpr std::int64_t defaultSpareBytes = 500'000'000;
  static constexpr double defaultProgressInterval = 0.2;
  static constexpr int maxRedirects = 10;

  explicit ModelDownloader(ModelStore store);
  ModelDownloader(ModelStore store, Seams seams);
  // Stops every transfer and waits for running digests; reports nothing
  // more. Partial files stay, so a later downloader resumes them.
  ~ModelDownloader();
  ModelDownloader(const ModelDownloader&) = delete;
  ModelDownloader& operator=(const ModelDownloader&) = delete;

  const ModelStore& store() const { return store_; }

  // Receives every state change, on the downloader's thread; a receiver
  // that touches a user interface moves to its thread itself. Set it
  // before the first `start`.
  void setOnState(StateCallback callback);
  // The least time between two progress reports of one download, and the
  // free space that must remain after one. Set before the first `start`.
  void setProgressInterval(double seconds);
  void setSpareBytes(std::int64_t bytes);

  // What is known now: a job's progress, else what the disk holds. Waits
  // for the downloader's thread; from that thread it answers directly.
  ModelState state(const LocalModel& model);

  // Starts or resumes a download; does nothing while one runs.
  void start(const LocalModel& model);
  // Stops a running download, keeping its partial file; ignored while the
  // file is being verified.
  void pause(const LocalModel& model);
  // Ends any job and removes the model's folder.
  void remove(const LocalModel& model);

  // SHA-256 of a file in 4 MiB reads, as 64 lowercase hex digits; none
  // when it cannot be read or `stop` turns true.
  static std::optional<std::string> sha256(const std::filesystem::path& file,
                                           const std::atomic<bool>* stop = nullptr);

  // The address rule: https anywhere, or http to 127.0.0.1 or localhost.
  // A redirect may go to http only when the download began on loopback.
  static bool isSafeStart(const std::string& url);
  static bool isSafeRedirect(const std::string& url, bool beganOnLoopback);

 private:
  struct Engine;

  ModelStore store_;
  std::unique_ptr<Engine> engine_;
};

}  // namespace vd
