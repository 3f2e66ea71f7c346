#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

#include "app/paste/PasteService.h"

namespace vd {

// The paste service's time on the Qt main thread: a monotonic clock and
// single-shot timers.
class QtPasteTiming final : public PasteService::Timing {
 public:
  QtPasteTiming() { clock_.start(); }
  double now() override { return double(clock_.nsecsElapsed()) / 1e9; }
  void after(double seconds, std::function<void()> task) override {
    QTimer::singleShot(int(seconds * 1000 + 0.5), Qt::PreciseTimer, &context_, std::move(task));
  }

 private:
  QElapsedTimer clock_;
  QObject context_;
};

}  // namespace vd
