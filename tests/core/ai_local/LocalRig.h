#pragma once

#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <sstream>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <nlohmann/json.hpp>
#include <string>
#include <thread>
#include <vector>

#include "core/ai/LocalRuntime.h"
#include "support/Processes.h"

namespace vd::test {

// Time moved by hand: pauses pass at once (moving the clock), tasks run
// on the thread that advances it.
class ManualScheduler final : public RuntimeScheduler {
 public:
  double now() override {
    std::lock_guard<std::mutex> lock(mutex_);
    return now_;
  }
  // A little real time too, so a start's probes do not outrun a stand-in
  // that is still coming up.
  void pause(double seconds) override {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    std::lock_guard<std::mutex> lock(mutex_);
    now_ += seconds + leap;
  }
  // Further seconds every pause moves the clock by: a long wait in few
  // steps.
  std::atomic<double> leap{0};
  TaskId after(double seconds, Task task) override {
    std::lock_guard<std::mutex> lock(mutex_);
    tasks_[++next_] = {now_ + seconds, std::move(task)};
    return next_;
  }
  void cancel(TaskId id) override {
    std::lock_guard<std::mutex> lock(mutex_);
    tasks_.erase(id);
  }
  void advance(double seconds) {
    std::vector<Task> due;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      now_ += seconds;
      for (auto it = tasks_.begin(); it != tasks_.end();) {
        if (it->second.first <= now_) {
          due.push_back(std::move(it->second.second));
          it = tasks_.erase(it);
        } else {
          ++it;
        }
      }
    }
    for (auto& t : due) t();
  }
  std::size_t pending() {
    std::lock_guard<std::mutex> lock(mutex_);
    return tasks_.size();
  }

 private:
  std::mutex mutex_;
  double now_ = 1000;
  TaskId next_ = 0;
  std::map<TaskId, std::pair<double, Task>> tasks_;
};

template <class F>
bool eventually(F condition, std::chrono::milliseconds limit = std::chrono::milliseconds(20000)) {
  const auto until = std::chrono::steady_clock::now() + limit;
  while (!condition()) {
    if (std::chrono::steady_clock::now() > until) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return true;
}

inline std::string readFile(const std::filesystem::path& p) {
  std::ifstream in(p);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

class LocalRig : public ::testing::Test {
 protected:
  // The stand-in's reply of a finished chat completion saying `content`.
  static nlohmann::json chat(const std::string& content) {
    return {{"status", 200},
            {"body", nlohmann::json{{"choices", {{{"message", {{"content", content}}}, {"finish_reason", "stop"}}}}}
                         .dump()}};
  }

  void SetUp() override {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    dir_ = std::filesystem::path(VD_BINARY_DIR) / "test-output" / "ai_local" /
           (std::string(info->test_suite_name()) + "." + info->name());
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_ / "dump");
  }

  // The stand-in's script as its "model file".
  std::filesystem::path model(nlohmann::json script, const std::string& name = "model.gguf") {
    script["dump"] = (dir_ / "dump").string();
    const auto p = dir_ / name;
    std::ofstream(p) << script.dump();
    return p;
  }

  LocalRuntimeConfig config(const std::filesystem::path& modelFile) {
    LocalRuntimeConfig c;
    c.executable = VD_BINARY_DIR "/tools/vd-model-server";
    c.modelPath = modelFile;
    c.pidFile = dir_ / "llama-server.pid";
    return c;
  }

  std::vector<nlohmann::json> dumps(const std::string& prefix) {
    std::vector<std::pair<std::filesystem::file_time_type, std::filesystem::path>> files;
    for (const auto& e : std::filesystem::directory_iterator(dir_ / "dump")) {
      const auto name = e.path().filename().string();
      if (name.starts_with(prefix) && name.ends_with(".json")) files.emplace_back(e.last_write_time(), e.path());
    }
    std::sort(files.begin(), files.end());
    std::vector<nlohmann::json> out;
    for (const auto& [t, p] : files) out.push_back(nlohmann::json::parse(readFile(p)));
    return out;
  }

  std::shared_ptr<ManualScheduler> manual_ = std::make_shared<ManualScheduler>();
  std::filesystem::path dir_;
};

}  // namespace vd::test
