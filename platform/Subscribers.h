#pragma once

#include <functional>

#include "platform/HandlerList.h"

namespace vd {

// Handlers subscribed to one kind of event, all called with its arguments.
template <class... Args>
class Subscribers : public HandlerList<std::function<void(Args...)>> {
 public:
  void operator()(Args... args) const {
    this->forEach([&](const std::function<void(Args...)>& h) { h(args...); });
  }
};

}  // namespace vd
