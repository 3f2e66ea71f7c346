#pragma once

#include <string>

#include "app/model/AppModel.h"
#include "app/model/PermissionCard.h"
#include "app/panel/PanelService.h"
#include "app/paste/PasteHost.h"

namespace vd {

// The paste service's host in the application: toasts and the permission
// card go to the application model, closing to the notch panel.
class ModelPasteHost final : public PasteHost {
 public:
  ModelPasteHost(AppModel& model, PanelService& panel) : model_(model), panel_(panel) {}

  void closePanel() override { panel_.close(false); }
  void showAccessibilityCard(const std::string& clipTitle) override {
    model_.setPermissionCard(PermissionCard::accessibility(clipTitle));
  }
  void showToast(const std::string& text) override { model_.flash(text); }
  bool keystroke(const std::function<bool()>& post) override { return panel_.lendKeyboard(post); }

 private:
  AppModel& model_;
  PanelService& panel_;
};

}  // namespace vd
