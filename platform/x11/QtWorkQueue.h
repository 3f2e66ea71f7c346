#pragma once

#include <QObject>
#include <QThreadPool>

#include <atomic>
#include <memory>

#include "platform/WorkQueue.h"

namespace vd {

// The work queue over one Qt worker thread; completions are posted to the
// event loop of the thread that made the queue.
class QtWorkQueue final : public WorkQueue {
 public:
  QtWorkQueue();
  ~QtWorkQueue() override;
  QtWorkQueue(const QtWorkQueue&) = delete;
  QtWorkQueue& operator=(const QtWorkQueue&) = delete;

  void run(Task work, Task done) override;

 private:
  QThreadPool pool_;
  // Completions are posted to it: once it is gone Qt drops them unrun.
  std::unique_ptr<QObject> home_;
  std::shared_ptr<std::atomic<bool>> closed_;
};

}  // namespace vd
