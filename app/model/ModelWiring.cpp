#include "app/model/ModelWiring.h"

#include <chrono>

#include "app/model/AppModelSettings.h"
#include "app/model/HistoryOpening.h"
#include "app/panel/DialogAlerts.h"
#include "app/model/WatcherCapture.h"
#include "core/util/Log.h"
#include "platform/ClipboardWatcher.h"
#include "platform/KeyVault.h"
#include "platform/Trust.h"

namespace vd {

AppModel& ModelWiring::makeShared() {
  HistoryOpening opening;
  opening.dataFolder = dataFolder;
  opening.heldLock = heldLock;
  opening.fetchKey = [this](bool historyExists) { return KeyVault::key(keyring, {}, historyExists); };
  opening.log = [](const std::string& line) { logInfo(line); };
  opening.unixSeconds = [] {
    return std::int64_t(
        std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count());
  };
  OpenedHistory history = opening.open();

  // Lives as long as the process, like the model that uses it.
  static std::unique_ptr<WatcherCapture> road;
  static std::unique_ptr<AppModelSettings> prefs;
  static DialogAlerts dialogs;
  road = std::make_unique<WatcherCapture>(watcher, pasteboard, recognizer);
  prefs = std::make_unique<AppModelSettings>(settings);

  AppModel::Parts parts;
  parts.store = std::move(history.store);
  parts.blobs = std::move(history.blobs);
  parts.storeError = std::move(history.storeError);
  parts.reopen = std::move(history.reopen);
  parts.payloads = payloads;
  parts.settings = prefs.get();
  parts.capture = road.get();
  parts.clock = &clock;
  parts.panel = &panel;
  parts.ai = &ai;
  parts.pasteboard = &pasteboard;
  parts.keys = keys;
  parts.trust = &trust;
  parts.alerts = alerts ? alerts : &dialogs;
  parts.log = [](const std::string& line) { logInfo(line); };
  Trust* t = &trust;
  parts.accessibilityTrusted = [t] { return t->accessibility(); };
  parts.screenCaptureAllowed = screenCaptureAllowed ? screenCaptureAllowed : [] { return true; };

  auto* model = new AppModel(std::move(parts));  // never released
  AppModel::setShared(model);
  watcher.setOwner(model);
  return *model;
}

}  // namespace vd
