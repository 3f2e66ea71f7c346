#include "platform/x11/QtClock.h"

#include <QDateTime>
#include <QTimer>
#include <chrono>
#include <cmath>

namespace vd {

QtClock::QtClock() = default;

QtClock::~QtClock() {
  // Timers must not fire into a clock that is gone.
  for (auto& [id, timer] : timers_) timer->stop();
}

Date QtClock::now() {
  using namespace std::chrono;
  return duration<double>(system_clock::now().time_since_epoch()).count();
}

Clock::TimerId QtClock::after(double seconds, Task task) {
  return add(seconds, false, false, std::move(task));
}

Clock::TimerId QtClock::every(double seconds, double tolerance, Task task) {
  return add(seconds, true, tolerance >= 0.05 * seconds, std::move(task));
}

Clock::TimerId QtClock::add(double seconds, bool repeat, bool coarse, Task task) {
  const TimerId id = nextId_++;
  auto timer = std::make_unique<QTimer>();
  timer->setSingleShot(!repeat);
  timer->setTimerType(coarse ? Qt::CoarseTimer : Qt::PreciseTimer);
  const double ms = std::ceil(std::max(0.0, seconds) * 1000.0);
  timer->setInterval(int(std::min(ms, 2'000'000'000.0)));
  QObject::connect(timer.get(), &QTimer::timeout, timer.get(), [this, id, repeat, task = std::move(task)] {
    if (!repeat) {
      // Keep the task alive while it runs; the QTimer goes once control
      // returns to the event loop.
      auto it = timers_.find(id);
      if (it == timers_.end()) return;
      it->second.release()->deleteLater();
      timers_.erase(it);
      Task run = task;
      run();
      return;
    }
    task();
  });
  timer->start();
  timers_.emplace(id, std::move(timer));
  return id;
}

void QtClock::cancel(TimerId id) {
  auto it = timers_.find(id);
  if (it == timers_.end()) return;
  it->second->stop();
  // The timer may be the one whose task is running right now.
  it->second.release()->deleteLater();
  timers_.erase(it);
}

}  // namespace vd
