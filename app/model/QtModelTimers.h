#pragma once

#include <QObject>

#include "app/model/ModelTimers.h"

namespace vd {

// The model's time on the Qt main thread: the wall clock (clip times are
// seconds since 1970) and Qt timers. The timers die with this object.
class QtModelTimers final : public ModelTimers {
 public:
  Date now() override;
  void after(double seconds, std::function<void()> task) override;
  void every(double seconds, std::function<void()> task) override;

 private:
  QObject context_;
};

}  // namespace vd
