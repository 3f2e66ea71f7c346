#pragma once

#include "core/model/ClipRecord.h"

namespace vd {

// What the application model asks of the notch panel. The panel subsystem
// implements it; until a panel exists the application wires NoPanel.
class PanelService {
 public:
  virtual ~PanelService() = default;

  // Shows the post-copy pop-up card for a record under the notch; does
  // nothing while the panel is open.
  virtual void popup(const ClipRecord& record) = 0;

  // Closes the panel; without animation it is gone, and the keyboard back
  // with the application in front, when the call returns. Does nothing
  // while the panel is closed.
  virtual void close(bool animated) = 0;
};

// The application without a panel: there is nothing to pop up.
class NoPanel final : public PanelService {
 public:
  void popup(const ClipRecord&) override {}
  void close(bool) override {}
};

}  // namespace vd
