#pragma once

#include <functional>
#include <string>
#include <utility>

#include "app/model/AppModel.h"
#include "app/model/PermissionCard.h"
#include "app/paste/PasteHost.h"

namespace vd {

// The paste service's host in the application: toasts and the permission
// card go to the application model; closing the panel goes to whatever
// closes it (nothing until a panel exists).
class ModelPasteHost final : public PasteHost {
 public:
  ModelPasteHost(AppModel& model, std::function<void()> closePanel)
      : model_(model), closePanel_(std::move(closePanel)) {}

  void closePanel() override {
    if (closePanel_) closePanel_();
  }
  void showAccessibilityCard(const std::string& clipTitle) override {
    model_.setPermissionCard(PermissionCard::accessibility(clipTitle));
  }
  void showToast(const std::string& text) override { model_.flash(text); }

 private:
  AppModel& model_;
  std::function<void()> closePanel_;
};

}  // namespace vd
