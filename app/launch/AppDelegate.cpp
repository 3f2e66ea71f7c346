#include "app/launch/AppDelegate.h"

#include <chrono>
#include <memory>
#include <semaphore>
#include <thread>

#include "app/ai/AICoordinator.h"
#include "core/ai/LocalRuntime.h"
#include "app/launch/BackgroundService.h"
#include "app/panel/PanelService.h"
#include "app/windows/WindowsService.h"
#include "platform/Clock.h"

namespace vd {

std::string AppDelegate::launchLine(const std::string& version, long long pid) {
  return "launch " + (version.empty() ? std::string("?") : version) + " pid " + std::to_string(pid);
}

void AppDelegate::start() {
  if (started_) return;
  started_ = true;
  if (p_.accessoryPolicy) p_.accessoryPolicy();
  if (p_.installMenu) p_.installMenu();
  if (p_.log) p_.log(launchLine(p_.version, p_.pid));
  p_.ai.appLaunched();
  if (p_.makeModel) p_.makeModel();
  p_.panel.setup();
  if (p_.startModel) p_.startModel();
  p_.statusItem.start();
  if (p_.registerHotkeys) p_.registerHotkeys();
  p_.snippetTyper.start();
  p_.cliServer.start();
  p_.updater.start();
  if (p_.applyLoginItemDefault) p_.applyLoginItemDefault();
  // Read once, here: the delayed call does not look again.
  if (p_.onboarded && !p_.onboarded()) {
    WindowsService* windows = &p_.windows;
    p_.clock.after(kOnboardingDelay, [windows] { windows->showOnboarding(OnboardingStep::welcome); });
  }
  if (p_.handleArguments) p_.handleArguments();
}

void AppDelegate::willTerminate() {
  if (terminated_) return;
  terminated_ = true;
  if (LocalRuntime* server = p_.ai.runtime()) {
    // The stop runs on a thread of its own, so a stop that hangs keeps
    // nothing but that thread; the outcome of the wait is not looked at.
    // A server it could not end dies with this process all the same: its
    // parent-death signal is SIGKILL.
    auto done = std::make_shared<std::binary_semaphore>(0);
    std::thread([server, done] {
      server->stopAndWait();
      done->release();
    }).detach();
    done->try_acquire_for(std::chrono::duration<double>(kServerStopWait));
  }
  if (p_.stopCapture) p_.stopCapture();
  if (p_.closeStore) p_.closeStore();
  if (p_.log) p_.log("quit");
  if (p_.flushLog) p_.flushLog();
}

bool AppDelegate::shouldHandleReopen() {
  p_.panel.open(std::nullopt);
  return true;
}

}  // namespace vd
