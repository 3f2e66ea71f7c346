#pragma once

#include <QMetaObject>
#include <QObject>
#include <QThreadPool>

#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <stop_token>

#include "app/ai/AIEngine.h"

namespace vd {

// What the coordinator's workers hold of it: a way to post to the main
// thread and to start more work, both of which do nothing once the
// coordinator is gone, and the stop every engine call is given.
struct AIEngine::Life {
  Life(QObject* home, QThreadPool* pool) : home_(home), pool_(pool) {}

  // Runs `task` on the main thread later, unless the coordinator goes first
  // (Qt drops what was posted to an object it deletes).
  void post(std::function<void()> task) {
    std::lock_guard lock(mutex_);
    if (home_) QMetaObject::invokeMethod(home_, std::move(task), Qt::QueuedConnection);
  }

  void start(std::function<void()> work) {
    std::lock_guard lock(mutex_);
    if (pool_) pool_->start(std::move(work));
  }

  std::stop_token token() const { return stop_.get_token(); }

  // Engine calls end and every wait for the main thread answers no.
  void stopWork() { stop_.request_stop(); }

  void close() {
    std::lock_guard lock(mutex_);
    home_ = nullptr;
    pool_ = nullptr;
    stop_.request_stop();
  }

  // From a worker: has `ask` answer on the main thread and waits for it.
  // No once stopped, and when the coordinator goes before answering.
  bool answeredOnMain(std::function<void(std::function<void(bool)>)> ask, std::stop_token stop) {
    struct Box {
      std::mutex m;
      std::condition_variable_any cv;
      std::optional<bool> value;
    };
    auto box = std::make_shared<Box>();
    post([ask = std::move(ask), box] {
      ask([box](bool yes) {
        {
          std::lock_guard lock(box->m);
          if (!box->value) box->value = yes;
        }
        box->cv.notify_all();
      });
    });
    std::stop_token own = token();
    std::stop_callback wakeOnOwn(own, [box] { box->cv.notify_all(); });
    std::unique_lock lock(box->m);
    box->cv.wait(lock, stop, [&] { return box->value.has_value() || own.stop_requested(); });
    return box->value.value_or(false);
  }

 private:
  std::mutex mutex_;
  QObject* home_;
  QThreadPool* pool_;
  std::stop_source stop_;
};

}  // namespace vd
