#pragma once

#include <string>
#include <vector>

#include "platform/LoginItem.h"

namespace vd {

// Launch at login for tests: the state is a field, and a refusal set by hand
// is logged into `logged` the way the real one logs it.
class FakeLoginItem final : public LoginItem {
 public:
  State set(bool on) override {
    calls.push_back(on);
    if (!refusal.empty()) {
      logged.push_back("launch at login failed: " + refusal);
      return current;
    }
    current = on ? State::on : State::off;
    return current;
  }
  State state() override { return current; }

  State current = State::off;
  std::string refusal;  // non-empty: every switch fails with this reason
  std::vector<bool> calls;
  std::vector<std::string> logged;
};

}  // namespace vd
