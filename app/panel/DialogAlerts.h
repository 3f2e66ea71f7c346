#pragma once

#include "app/panel/AlertService.h"

namespace vd {

// Alerts as plain Qt dialogs, answered when they close. A stand-in: a
// managed dialog is activated by the window manager. Without a widget
// application every alert is answered as dismissed.
class DialogAlerts final : public AlertService {
 public:
  void ask(const Alert& alert, std::function<void(AlertAnswer)> answered) override;
};

}  // namespace vd
