#pragma once

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <mutex>
#include <ostream>
#include <random>
#include <string>
#include <vector>

#include "core/ai/ModelDownloader.h"
#include "support/DownloadServer.h"
#include "support/TempDir.h"
#include "support/TestCA.h"

namespace vd {

inline void PrintTo(const ModelState& s, std::ostream* out) {
  static const char* names[] = {"downloading", "paused", "failed", "notInstalled", "verifying", "installed"};
  *out << names[static_cast<int>(s.kind)];
  if (s.kind == ModelState::Kind::downloading || s.kind == ModelState::Kind::paused) {
    *out << "(" << s.received << ", " << s.total << ")";
  }
  if (s.kind == ModelState::Kind::failed) *out << "(\"" << s.message << "\")";
}

}  // namespace vd

namespace vd::test {

// Every state a downloader reported, with when it came.
class Reports {
 public:
  struct Report {
    std::string id;
    ModelState state;
    std::chrono::steady_clock::time_point at;
  };

  void add(const LocalModel& model, const ModelState& state) {
    std::lock_guard<std::mutex> lock(mutex_);
    all_.push_back({model.id, state, std::chrono::steady_clock::now()});
    changed_.notify_all();
  }

  std::vector<Report> all() {
    std::lock_guard<std::mutex> lock(mutex_);
    return all_;
  }

  std::vector<ModelState> states() {
    std::vector<ModelState> out;
    for (const auto& r : all()) out.push_back(r.state);
    return out;
  }

  // Waits until `done` holds for the reports so far; false after a minute.
  bool waitFor(const std::function<bool(const std::vector<Report>&)>& done) {
    std::unique_lock<std::mutex> lock(mutex_);
    return changed_.wait_for(lock, std::chrono::seconds(60), [&] { return done(all_); });
  }

  // The first report, from the `from`-th on, that ends or holds a download:
  // installed, failed, paused or not installed.
  ModelState settled(std::size_t from = 0) {
    ModelState out = ModelState::downloading(-1, -1);
    waitFor([&](const std::vector<Report>& all) {
      for (std::size_t i = from; i < all.size(); ++i) {
        const auto k = all[i].state.kind;
        if (k == ModelState::Kind::installed || k == ModelState::Kind::failed || k == ModelState::Kind::paused ||
            k == ModelState::Kind::notInstalled) {
          out = all[i].state;
          return true;
        }
      }
      return false;
    });
    return out;
  }

  // Waits for a progress report, from the `from`-th on, of at least
  // `bytes` received.
  bool receivedAtLeast(std::int64_t bytes, std::size_t from = 0) {
    return waitFor([&](const std::vector<Report>& all) {
      for (std::size_t i = from; i < all.size(); ++i) {
        const auto& r = all[i];
        if (r.state.kind == ModelState::Kind::downloading && r.state.received >= bytes) return true;
      }
      return false;
    });
  }

  std::size_t size() {
    std::lock_guard<std::mutex> lock(mutex_);
    return all_.size();
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<Report> all_;
};

inline std::string stoppedSentence(const std::string& why) {
  return "The download stopped: " + why + ". Press Download to continue where it stopped.";
}

class DownloadRig : public ::testing::Test {
 protected:
  static constexpr const char* safetyCheck =
      "The downloaded file didn't pass the safety check (SHA-256), so it was deleted. Nothing was installed. "
      "Try the download again.";

  // A downloader over the store with the test's seams, reporting into
  // `reports`.
  std::unique_ptr<ModelDownloader> downloader(ModelDownloader::Seams seams = {}) {
    if (seams.caFile.empty()) seams.caFile = ca().caFile();
    if (seams.resolve.empty()) seams.resolve = resolve_;
    auto d = std::make_unique<ModelDownloader>(store_, std::move(seams));
    d->setOnState([this](const LocalModel& m, const ModelState& s) { reports.add(m, s); });
    return d;
  }

  const TestCA& ca() {
    if (!ca_) ca_ = std::make_unique<TestCA>(dir_.path(), "models", std::vector<std::string>{"models.test"});
    return *ca_;
  }

  // "models.test" is that server on 127.0.0.1.
  void resolveModelsTest(const DownloadServer& server) {
    resolve_.push_back("models.test:" + std::to_string(server.port()) + ":127.0.0.1");
  }

  // A file of random bytes for a server to serve, so a test knows its
  // every byte.
  std::filesystem::path randomFile(std::size_t size, const std::string& name = "source.bin") {
    std::mt19937_64 random(size);
    std::string bytes(size, '\0');
    for (auto& c : bytes) c = static_cast<char>(random());
    const auto p = dir_ / name;
    std::ofstream(p, std::ios::binary) << bytes;
    return p;
  }

  static std::string read(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }

  static void write(const std::filesystem::path& p, const std::string& bytes) {
    std::filesystem::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << bytes;
  }

  static unsigned modeOf(const std::filesystem::path& p) {
    struct stat info {};
    return ::stat(p.c_str(), &info) == 0 ? (info.st_mode & 0777) : 0;
  }

  TempDir dir_;
  ModelStore store_{dir_ / "Models"};
  Reports reports;
  std::vector<std::string> resolve_;

 private:
  std::unique_ptr<TestCA> ca_;
};

}  // namespace vd::test
