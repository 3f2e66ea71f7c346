#pragma once

#include <filesystem>

#include "app/cli/CliWiring.h"
#include "app/launch/BackgroundService.h"
#include "app/model/AppModel.h"

namespace vd {

// The command-line socket in its place in the launch order: started once
// the model exists, over the shared model.
class CliService final : public BackgroundService {
 public:
  struct Parts {
    std::filesystem::path dataFolder;
    Settings& settings;
    Clock& clock;
    PanelService* panel = nullptr;
    ClipboardWatcher* watcher = nullptr;
  };

  explicit CliService(Parts parts) : p_(std::move(parts)) {}

  void start() override {
    AppModel* model = AppModel::shared();
    if (!model) return;
    CliWiring{p_.dataFolder, *model, p_.settings, p_.clock, p_.panel, p_.watcher}.startShared();
  }

 private:
  Parts p_;
};

}  // namespace vd
