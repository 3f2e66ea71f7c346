#pragma once
// Recording stand-ins for the services start-up and the switches reach.
#include <string>
#include <vector>

#include "app/ai/AICoordinator.h"
#include "app/launch/BackgroundService.h"
#include "app/panel/PanelService.h"
#include "app/panel/RoundMenuService.h"
#include "app/snap/SnapService.h"
#include "app/windows/WindowsService.h"
#include "core/ai/LocalRuntime.h"

namespace vd::test {

using Journal = std::vector<std::string>;

struct JournalPanel : PanelService {
  explicit JournalPanel(Journal& j) : j(j) {}
  void popup(const ClipRecord&) override { j.push_back("popup"); }
  void close(bool) override {
    j.push_back("panel.close");
    m = PanelMode::closed;
  }
  void setup() override { j.push_back("panel.setup"); }
  void open(std::optional<PermissionCard> card) override {
    j.push_back(card ? "panel.open(card)" : "panel.open");
    m = PanelMode::open;
  }
  void toggle() override { j.push_back("panel.toggle"); }
  PanelMode mode() const override { return m; }
  Journal& j;
  PanelMode m = PanelMode::closed;
};

struct JournalWindows : WindowsService {
  explicit JournalWindows(Journal& j) : j(j) {}
  void showSettings(SettingsPage p) override { j.push_back(std::string("settings ") + SettingsPages::raw(p)); }
  void showOnboarding(OnboardingStep s) override {
    j.push_back(s == OnboardingStep::welcome ? "onboarding welcome" : "onboarding other");
  }
  Journal& j;
};

struct JournalService : BackgroundService {
  JournalService(Journal& j, std::string name) : j(j), name(std::move(name)) {}
  void start() override { j.push_back(name + ".start"); }
  Journal& j;
  std::string name;
};

struct JournalAI : AICoordinator {
  explicit JournalAI(Journal& j) : j(j) {}
  void clipSaved(const ClipRecord&, HistoryStore&, std::function<void()>) override {}
  void appLaunched() override { j.push_back("ai.appLaunched"); }
  LocalRuntime* runtime() override { return server; }
  Journal& j;
  LocalRuntime* server = nullptr;
};

}  // namespace vd::test
