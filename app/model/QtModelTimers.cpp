#include "app/model/QtModelTimers.h"

#include <QDateTime>
#include <QTimer>

namespace vd {

Date QtModelTimers::now() { return double(QDateTime::currentMSecsSinceEpoch()) / 1000.0; }

void QtModelTimers::after(double seconds, std::function<void()> task) {
  QTimer::singleShot(int(seconds * 1000 + 0.5), Qt::PreciseTimer, &context_, std::move(task));
}

void QtModelTimers::every(double seconds, std::function<void()> task) {
  auto* timer = new QTimer(&context_);
  timer->setInterval(int(seconds * 1000 + 0.5));
  QObject::connect(timer, &QTimer::timeout, &context_, std::move(task));
  timer->start();
}

}  // namespace vd
