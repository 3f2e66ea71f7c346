#pragma once

#include <filesystem>
#include <functional>
#include <memory>

#include "app/model/AppModel.h"

namespace vd {

class AICoordinator;
class AlertService;
class ClipboardWatcher;
class InstanceLock;
class KeySynth;
class Clock;
class PanelService;
class Pasteboard;
class Recognizer;
class SecretStore;
class Settings;
class Trust;
class WorkQueue;

// Builds the application's one model at start-up: the history key from the
// keyring, the blob files and the encrypted database in the data folder,
// the capture road's end at the watcher. Everything passed in lives for the
// rest of the process.
struct ModelWiring {
  std::filesystem::path dataFolder;
  SecretStore& keyring;
  ClipboardWatcher& watcher;
  Pasteboard& pasteboard;
  Recognizer& recognizer;
  Clock& clock;
  Trust& trust;
  Settings& settings;
  PanelService& panel;
  AICoordinator& ai;
  // Screen-capture preflight without prompting; absent: allowed.
  std::function<bool()> screenCaptureAllowed;
  // The instance lock when the caller already holds it; handed to the store.
  InstanceLock* heldLock = nullptr;
  // The synthetic keystrokes of the paste and the queue copy; absent: the
  // model only copies.
  KeySynth* keys = nullptr;
  // The AI actions' questions; absent: plain Qt dialogs.
  AlertService* alerts = nullptr;
  // Where captured payloads are saved; absent: on the main thread.
  WorkQueue* payloads = nullptr;

  // Makes the model, sets it as AppModel::shared() and as the watcher's
  // owner, and returns it. Never fails: a history that cannot be opened
  // leaves the model without a store and with its storeError set, and one
  // that was only busy is opened again in the background.
  AppModel& makeShared();
};

}  // namespace vd
