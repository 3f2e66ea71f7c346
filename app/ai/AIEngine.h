#pragma once

#include <QObject>
#include <QThreadPool>

#include <cstdint>
#include <deque>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <stop_token>
#include <string>
#include <vector>

#include "app/ai/AICoordinator.h"
#include "app/ai/EngineStatus.h"
#include "core/ai/AIConsentRequest.h"
#include "core/ai/AIEngineKind.h"
#include "core/ai/AIKeyStore.h"
#include "core/ai/AIService.h"
#include "core/ai/AIUsage.h"
#include "core/ai/LocalModel.h"
#include "core/ai/ModelDownloader.h"
#include "core/ai/LocalRuntime.h"
#include "core/ai/ModelState.h"
#include "core/ai/ModelStore.h"
#include "core/net/HttpClient.h"
#include "platform/SystemModel.h"

namespace vd {

class AISettings;
class AlertService;
class Clock;
class Settings;

// The application's AI coordinator: tells for each engine whether it can
// be used and in which words, says what leaves this computer, builds an
// engine and a fresh service for every request, owns the local model
// server, the API keys and the record of cloud requests, and does the AI
// work the rest of the application asks for (actions, labels, questions).
//
// Main thread only. Engine calls run on a worker pool; their results are
// posted back to the main thread and dropped once the coordinator is gone.
class AIEngine final : public QObject, public AICoordinator {
  Q_OBJECT

 public:
  using Availability = SystemModel::Availability;

  struct Deps {
    AISettings& prefs;
    Settings& settings;
    std::shared_ptr<AIKeyStore> keys;
    std::shared_ptr<SystemModel> systemModel;
    // The data folder: models under "Models", the server's pid file.
    std::filesystem::path dataFolder;
    // The catalog of local models.
    std::vector<LocalModel> models;
    std::uint64_t ramBytes = 0;
    Clock& clock;
    // Where consent is asked; absent: every cloud send is refused.
    AlertService* alerts = nullptr;
    // Whether the panel is open to ask in; absent: it is.
    std::function<bool()> panelOpen;
    // The session cloud engines send over; absent: their own.
    std::shared_ptr<HttpClient> cloudSession;
    // Handed to every local runtime made here (tests).
    LocalRuntime::Seams runtimeSeams;
    // Handed to the model downloader (tests).
    ModelDownloader::Seams downloaderSeams;
  };

  static constexpr const char* kKeyService = "com.vandrel.app.apikey";
  static constexpr const char* kPidFileName = "llama-server.pid";
  static constexpr const char* kModelsFolder = "Models";
  // The models offered when this file in the models folder loads.
  static constexpr const char* kManifestName = "manifest.json";

  explicit AIEngine(Deps deps, QObject* parent = nullptr);
  ~AIEngine() override;

  // The physical memory of this computer in bytes.
  static std::uint64_t physicalMemory();

  // Engines and what they say.
  std::optional<LocalModel> selectedModel() const;
  // The local model server program: the executable file the preference
  // names, else the first on PATH; canonical. Looked up when the preference
  // changes and by refreshRuntime(), never per read.
  const std::optional<std::filesystem::path>& runtimeURL() const { return runtimeURL_; }
  void refreshRuntime();
  Availability appleAvailability() const;
  EngineStatus status(AIEngineKind kind) const;
  std::string rightNow() const;
  std::string chosenDestination() const override;
  std::string engine() const override;
  std::optional<AIEngineKind> chosenEngine() const;

  // Models.
  const std::vector<LocalModel>& models() const { return models_; }
  const std::map<std::string, ModelState>& modelStates() const { return modelStates_; }
  const ModelStore& modelStore() const { return store_; }
  // Started and paused by the AI page; its reports reach modelStates().
  ModelDownloader& downloader() { return *downloader_; }
  // Stops the model's server first when it serves it; the downloader then
  // removes the files and reports the model not installed.
  void deleteModel(const LocalModel& model);

  // API keys, for the provider chosen at the moment of the call. A failed
  // save keeps the old key; `keyError` then holds the key store's sentence.
  void saveKey(const std::string& key);
  void removeKey();
  void refreshKeyState();
  bool keySaved() const { return keySaved_; }
  const std::optional<std::string>& keyError() const { return keyError_; }

  // The cloud test; its sentence arrives in cloudTest().
  void testCloud();
  const std::optional<std::string>& cloudTest() const { return cloudTest_; }
  bool cloudTesting() const { return cloudTesting_ > 0; }

  std::shared_ptr<AIUsage> usage() const { return usage_; }
  int labelsWaiting() const { return static_cast<int>(labelQueue_.size()); }
  bool sessionConsent() const { return sessionConsent_; }

  // The application's coordinator seam.
  void clipSaved(const ClipRecord& record, HistoryStore& store, std::function<void()> changed) override;
  void appLaunched() override;
  // Stops the local server before the application ends: SIGTERM, up to
  // 3.0 s, SIGKILL, reaped, pid file last. Refuses every pending consent.
  void appWillQuit();
  LocalRuntime* runtime() override { return runtime_.get(); }
  ServiceResult service() override;
  std::optional<std::string> blockReason(const ClipRecord& clip) const override;
  void suggestLabel(const ClipRecord& clip, HistoryStore& store, std::function<void(LabelResult)> done) override;
  bool modelStarting() const override { return modelStarting_; }
  void ask(const std::string& question, HistoryStore& store) override;

  // The consent card's preview of a text: whole up to 4000 characters, else
  // its first 4000, a line feed and "…".
  static std::string consentPreview(const std::string& text);
  static constexpr std::size_t kPreviewChars = 4000;

  struct Life;

 signals:
  // Any of the observable state changed.
  void changed();

 private:
  using ServiceOrError = std::variant<std::shared_ptr<AIService>, AIError>;

  ServiceOrError makeService();
  std::shared_ptr<AIBackend> backend(AIEngineKind kind);
  std::set<std::string, std::less<>> ignoredApps() const;
  bool aiEnabled() const;
  // Asks on the main thread; answers through `answered`.
  void confirmSend(const AIConsentRequest& request, std::function<void(bool)> answered);
  void nextLabel();
  void stopRuntimeLater(std::shared_ptr<LocalRuntime> old);
  CloudProvider chosenProvider() const;
  void setModelStarting(bool starting);
  void setKey(std::optional<std::string> key);

  Deps d_;
  std::shared_ptr<Life> life_;
  QThreadPool pool_;
  // Key store calls, one at a time in the order they were made.
  QThreadPool keyPool_;
  std::shared_ptr<AIUsage> usage_;
  std::vector<LocalModel> models_;
  ModelStore store_;
  std::unique_ptr<ModelDownloader> downloader_;
  std::map<std::string, ModelState> modelStates_;
  std::optional<std::filesystem::path> runtimeURL_;
  std::shared_ptr<LocalRuntime> runtime_;
  std::string runtimeModelID_;
  bool modelStarting_ = false;
  bool keySaved_ = false;
  std::optional<std::string> keyError_;
  std::optional<std::string> cloudTest_;
  int cloudTesting_ = 0;
  bool sessionConsent_ = false;

  struct Queued {
    ClipRecord clip;
    HistoryStore* store;
    std::function<void()> changed;
  };
  std::deque<Queued> labelQueue_;
  bool labelTask_ = false;
  std::uint64_t askNumber_ = 0;
};

}  // namespace vd
