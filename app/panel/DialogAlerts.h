#pragma once

#include "app/panel/AlertService.h"

namespace vd {

// Alerts as plain Qt dialogs, shown window-modal and answered when they
// close. A stand-in: a managed dialog is activated by the window manager.
class DialogAlerts final : public AlertService {
 public:
  void ask(const Alert& alert, std::function<void(AlertAnswer)> answered) override;
};

}  // namespace vd
