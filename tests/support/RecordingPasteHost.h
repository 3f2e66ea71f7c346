#pragma once
// A paste host for tests: it records what the paste service asked of the
// application instead of showing anything.
#include <string>
#include <vector>

#include "app/paste/PasteHost.h"

namespace vd::test {

class RecordingPasteHost final : public PasteHost {
 public:
  void closePanel() override { ++closes; }
  void showAccessibilityCard(const std::string& title) override { cards.push_back(title); }
  void showToast(const std::string& text) override { toasts.push_back(text); }

  int closes = 0;
  std::vector<std::string> cards;
  std::vector<std::string> toasts;
};

}  // namespace vd::test
