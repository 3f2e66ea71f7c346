#include "platform/x11/QtWorkQueue.h"

#include <QMetaObject>

namespace vd {

QtWorkQueue::QtWorkQueue() : home_(std::make_unique<QObject>()), closed_(std::make_shared<std::atomic<bool>>(false)) {
  // One thread keeps the jobs in order; it stays so that a burst of jobs
  // does not pay for a new thread each.
  pool_.setMaxThreadCount(1);
  pool_.setExpiryTimeout(-1);
}

QtWorkQueue::~QtWorkQueue() {
  closed_->store(true);
  pool_.clear();
  pool_.waitForDone();
  home_.reset();
}

void QtWorkQueue::run(Task work, Task done) {
  // Alive while any work runs: the destructor waits for the work first.
  QObject* home = home_.get();
  auto closed = closed_;
  pool_.start([home, closed, work = std::move(work), done = std::move(done)]() mutable {
    if (closed->load()) return;
    if (work) work();
    if (!done || closed->load()) return;
    // The completion's captures end on the home thread too, where it runs.
    QMetaObject::invokeMethod(home, [done = std::move(done)] { done(); }, Qt::QueuedConnection);
  });
}

}  // namespace vd
