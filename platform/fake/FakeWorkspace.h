#pragma once

#include <string>
#include <vector>

#include "platform/Workspace.h"

namespace vd {

// A workspace for tests: the front application is set by hand, and
// activate() tells the handler like the desktop would.
class FakeWorkspace final : public Workspace {
 public:
  std::optional<RunningApp> front;
  std::vector<std::string> opened;

  void activate(std::optional<RunningApp> app) {
    front = std::move(app);
    publishActivation(front);
  }
  void changeSpace() {
    publishSpaceChange();
  }

  std::optional<RunningApp> frontmostApplication() override { return front; }
  bool openURL(std::string_view url) override {
    if (url.find(':') == std::string_view::npos) return false;
    opened.emplace_back(url);
    return true;
  }
};

}  // namespace vd
