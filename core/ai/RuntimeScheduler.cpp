#include "core/ai/RuntimeScheduler.h"

#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>
#include <thread>

namespace vd {
namespace {

using Clock = std::chrono::steady_clock;

class SystemScheduler final : public RuntimeScheduler {
 public:
  SystemScheduler() : worker_([this] { run(); }) { worker_.detach(); }

  double now() override { return std::chrono::duration<double>(Clock::now().time_since_epoch()).count(); }

  void pause(double seconds) override {
    std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
  }

  TaskId after(double seconds, Task task) override {
    std::lock_guard<std::mutex> lock(mutex_);
    const TaskId id = ++next_;
    const auto when = Clock::now() + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
    tasks_.emplace(std::make_pair(when, id), std::move(task));
    wake_.notify_all();
    return id;
  }

  void cancel(TaskId id) override {
    std::lock_guard<std::mutex> lock(mutex_);
    for (auto it = tasks_.begin(); it != tasks_.end(); ++it) {
      if (it->first.second == id) {
        tasks_.erase(it);
        return;
      }
    }
  }

 private:
  void run() {
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
      if (tasks_.empty()) {
        wake_.wait(lock);
        continue;
      }
      auto first = tasks_.begin();
      if (first->first.first > Clock::now()) {
        wake_.wait_until(lock, first->first.first);
        continue;
      }
      Task task = std::move(first->second);
      tasks_.erase(first);
      lock.unlock();
      task();
      lock.lock();
    }
  }

  std::mutex mutex_;
  std::condition_variable wake_;
  std::map<std::pair<Clock::time_point, TaskId>, Task> tasks_;
  TaskId next_ = 0;
  std::thread worker_;
};

}  // namespace

std::shared_ptr<RuntimeScheduler> RuntimeScheduler::system() {
  // Never destroyed: its thread may still be waiting at exit.
  static auto* shared = new std::shared_ptr<RuntimeScheduler>(std::make_shared<SystemScheduler>());
  return *shared;
}

}  // namespace vd
