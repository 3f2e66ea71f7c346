#pragma once

#include <utility>

#include "platform/KeyListener.h"

namespace vd {

// KeyListener for tests: keys are handed in by press(), and the state of the
// desktop is set by hand.
class FakeKeyListener final : public KeyListener {
 public:
  bool start(Handler handler) override {
    if (!canListen) return false;
    handler_ = std::move(handler);
    return true;
  }
  void stop() override { handler_ = nullptr; }
  bool listening() const override { return handler_ != nullptr; }
  void setOwnKeyFilter(OwnKeyFilter filter) override { filter_ = std::move(filter); }
  bool keyboardGrabbedElsewhere() override {
    ++grabChecks;
    return grabbed;
  }
  double repeatDelay() override { return delay; }

  // Hands one event over as the listener would: synthetic ones pass the
  // own-key filter first. False when it was dropped.
  bool deliver(const KeyInput& input) {
    if (!handler_) return false;
    if (input.synthetic && input.kind != KeyInput::Kind::buttonDown && filter_ &&
        filter_(input.keycode, input.kind == KeyInput::Kind::keyDown))
      return false;
    handler_(input);
    return true;
  }

  bool canListen = true;
  bool grabbed = false;
  double delay = 0.6;
  int grabChecks = 0;

 private:
  Handler handler_;
  OwnKeyFilter filter_;
};

}  // namespace vd
