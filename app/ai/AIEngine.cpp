// The coordinator's state: engines and their status, what leaves this
// computer, engine and service construction, models, keys, the cloud test,
// launch and quit. The AI work itself is in AIEngineTasks.cpp.
#include "app/ai/AIEngine.h"

#include <unistd.h>

#include <QMetaObject>

#include "app/ai/AIEngineLife.h"
#include "app/ai/AISettings.h"
#include "app/settings/Settings.h"
#include "core/ai/AIGate.h"
#include "core/ai/AIKeyStoreError.h"
#include "core/ai/CloudBackend.h"
#include "core/ai/LocalBackend.h"
#include "core/ai/LocalRuntimeError.h"
#include "core/ai/ModelCatalog.h"
#include "platform/AppleBackend.h"

namespace vd {

namespace {

constexpr const char* kTestSystem = "Reply with the single word OK.";
constexpr const char* kTestUser = "Test message from Vandrel. No clip is included.";

bool isExecutableFile(const std::filesystem::path& p) {
  std::error_code ec;
  return std::filesystem::is_regular_file(p, ec) && ::access(p.c_str(), X_OK) == 0;
}

}  // namespace

AIEngine::AIEngine(Deps deps, QObject* parent)
    : QObject(parent),
      d_(std::move(deps)),
      life_(std::make_shared<Life>(this, &pool_)),
      usage_(std::make_shared<AIUsage>()),
      models_(d_.models),
      store_(d_.dataFolder / kModelsFolder),
      downloader_(std::make_unique<ModelDownloader>(store_, d_.downloaderSeams)) {
  // Each engine call holds a worker until the model answers; a few at once
  // are plenty (a question, an action, a label, a test).
  pool_.setMaxThreadCount(4);
  keyPool_.setMaxThreadCount(1);
  for (const LocalModel& m : models_) modelStates_[m.id] = downloader_->state(m);
  std::weak_ptr<Life> weak = life_;
  downloader_->setOnState([weak, this](const LocalModel& model, const ModelState& state) {
    if (auto life = weak.lock()) {
      life->post([this, id = model.id, state] {
        modelStates_[id] = state;
        emit changed();
      });
    }
  });
  refreshRuntime();
  QObject::connect(&d_.prefs, &AISettings::localRuntimeChanged, this, [this] { refreshRuntime(); });
  if (d_.prefs.localModelID().isEmpty()) {
    if (auto m = ModelCatalog::recommended(d_.ramBytes, models_)) {
      d_.prefs.setLocalModelID(QString::fromStdString(m->id));
    }
  }
  refreshKeyState();
}

AIEngine::~AIEngine() {
  life_->close();
  // Its reports would come from its own thread; none is wanted now.
  downloader_->setOnState({});
  pool_.waitForDone();
  keyPool_.waitForDone();
}

std::uint64_t AIEngine::physicalMemory() {
  const long pages = ::sysconf(_SC_PHYS_PAGES);
  const long size = ::sysconf(_SC_PAGESIZE);
  if (pages <= 0 || size <= 0) return 0;
  return static_cast<std::uint64_t>(pages) * static_cast<std::uint64_t>(size);
}

bool AIEngine::aiEnabled() const { return d_.settings.aiEnabled(); }

std::set<std::string, std::less<>> AIEngine::ignoredApps() const {
  std::set<std::string, std::less<>> out;
  for (const QString& id : d_.settings.ignoredApps()) out.insert(id.toStdString());
  return out;
}

std::optional<AIEngineKind> AIEngine::chosenEngine() const {
  return engineKindFrom(d_.prefs.engine().toStdString());
}

std::string AIEngine::engine() const {
  const auto kind = chosenEngine();
  return kind ? std::string(id(*kind)) : std::string();
}

CloudProvider AIEngine::chosenProvider() const { return d_.prefs.cloudConfig().provider; }

std::optional<LocalModel> AIEngine::selectedModel() const {
  const std::string wanted = d_.prefs.localModelID().toStdString();
  for (const LocalModel& m : models_) {
    if (m.id == wanted) return m;
  }
  if (models_.empty()) return std::nullopt;
  return models_.front();
}

void AIEngine::refreshRuntime() {
  const std::filesystem::path configured = d_.prefs.localRuntime().toStdString();
  std::filesystem::path found;
  if (!configured.empty()) {
    found = LocalRuntime::resolveExecutable(configured);
    if (!found.empty() && !isExecutableFile(found)) found.clear();
  }
  if (found.empty()) found = LocalRuntime::resolveExecutable({});
  std::optional<std::filesystem::path> next;
  if (!found.empty()) next = found;
  if (next == runtimeURL_) return;
  runtimeURL_ = std::move(next);
  emit changed();
}

AIEngine::Availability AIEngine::appleAvailability() const { return d_.systemModel->availability(); }

EngineStatus AIEngine::status(AIEngineKind kind) const {
  switch (kind) {
    case AIEngineKind::apple: {
      const Availability a = appleAvailability();
      EngineStatus s{a == Availability::available, std::string(SystemModel::statusText(a)), std::nullopt};
      if (a == Availability::notEnabled) s.fix = EngineStatus::Fix::openSystemSettings;
      return s;
    }
    case AIEngineKind::local: {
      const auto model = selectedModel();
      if (!model) return {false, "No model is listed in this build.", std::nullopt};
      if (!store_.isInstalled(*model)) {
        return {false, "Download the " + model->label + " model under Models on this computer to use it.",
                std::nullopt};
      }
      if (!runtimeURL_) {
        return {false, "llama-server isn't set. Give its path under Models on this computer, or put it on your PATH.",
                EngineStatus::Fix::chooseRuntime};
      }
      return {true, "Ready. The " + model->label + " model runs on this computer.", std::nullopt};
    }
    case AIEngineKind::cloud: {
      const CloudConfig config = d_.prefs.cloudConfig();
      if (auto e = config.validate()) return {false, e->sentence(), std::nullopt};
      if (!config.isThisMac() && !keySaved_) return {false, "Add your API key.", EngineStatus::Fix::addKey};
      if (config.isThisMac()) return {true, "Ready. The address is on this computer.", std::nullopt};
      return {true, "Ready. Clips you act on or ask about go to " + config.host() + ".", std::nullopt};
    }
  }
  return {};
}

std::string AIEngine::rightNow() const {
  if (!aiEnabled()) return "Right now: AI is off. No clip is analyzed and none is sent anywhere.";
  const auto kind = chosenEngine();
  if (!kind) return "Right now: no engine is chosen. No clip is analyzed and none is sent anywhere.";
  switch (*kind) {
    case AIEngineKind::apple:
      return appleAvailability() == Availability::available
                 ? "Right now: nothing leaves this computer. The system language model runs on this computer."
                 : "Right now: nothing leaves this computer. The system language model isn't available here.";
    case AIEngineKind::local:
      return "Right now: nothing leaves this computer. A model runs on this computer.";
    case AIEngineKind::cloud: {
      const CloudConfig config = d_.prefs.cloudConfig();
      if (config.isThisMac()) {
        return "Right now: nothing leaves this computer. The address you chose is on this computer.";
      }
      const std::string start =
          "Right now: a clip you run an action on, or up to 8 clips that match a question you ask, go to " +
          config.host();
      if (sessionConsent_) {
        return start +
               " without asking until Vandrel quits, except clips that match a question, which you always see "
               "first. Nothing is sent in the background.";
      }
      return start + ", after you confirm. Nothing is sent in the background.";
    }
  }
  return {};
}

std::optional<std::string> AIEngine::blockReason(const ClipRecord& clip) const {
  if (!aiEnabled()) return std::string("Turn on AI in Settings > AI.");
  const auto kind = chosenEngine();
  if (!kind) return std::string(kNoEngine);
  const EngineStatus s = status(*kind);
  if (!s.ready) return s.text;
  return AIGate::reason(clip, ignoredApps(), 2);
}

std::string AIEngine::chosenDestination() const {
  if (chosenEngine() == AIEngineKind::cloud) return d_.prefs.cloudConfig().host();
  return "this computer";
}

void AIEngine::setModelStarting(bool starting) {
  if (modelStarting_ == starting) return;
  modelStarting_ = starting;
  emit changed();
}

void AIEngine::stopRuntimeLater(std::shared_ptr<LocalRuntime> old) {
  if (!old) return;
  // stop() only signals, but it waits for the runtime's lock, which a start
  // in progress holds for a while.
  std::thread([old = std::move(old)] { old->stop(); }).detach();
}

std::shared_ptr<AIBackend> AIEngine::backend(AIEngineKind kind) {
  switch (kind) {
    case AIEngineKind::apple:
      return std::make_shared<AppleBackend>(d_.systemModel);
    case AIEngineKind::cloud: {
      const CloudConfig config = d_.prefs.cloudConfig();
      if (auto e = config.validate()) throw *e;
      return std::make_shared<CloudBackend>(
          config, [keys = d_.keys, provider = config.provider] { return keys->key(provider); }, usage_,
          d_.cloudSession);
    }
    case AIEngineKind::local: {
      const auto model = selectedModel();
      if (!model || !store_.isInstalled(*model)) {
        throw AIError::unavailable(LocalRuntimeError::missingModel().sentence());
      }
      if (!runtimeURL_) throw AIError::unavailable(LocalRuntimeError::missingRuntime().sentence());
      if (!runtime_ || runtimeModelID_ != model->id || runtime_->executable() != *runtimeURL_) {
        stopRuntimeLater(std::move(runtime_));
        LocalRuntimeConfig config;
        config.executable = *runtimeURL_;
        config.modelPath = store_.fileURL(*model).value_or(std::filesystem::path());
        config.ctxSize = 6144;
        config.idleTimeout = 120;
        config.startupTimeout = 120;
        config.pidFile = d_.dataFolder / kPidFileName;
        std::weak_ptr<Life> life = life_;
        config.onStarting = [life, this](bool starting) {
          if (auto l = life.lock()) l->post([this, starting] { setModelStarting(starting); });
        };
        runtime_ = std::make_shared<LocalRuntime>(std::move(config), d_.runtimeSeams);
        runtimeModelID_ = model->id;
      }
      return std::make_shared<LocalBackend>(runtime_, usage_);
    }
  }
  throw AIError::notConfigured(kNoEngine);
}

AIEngine::ServiceOrError AIEngine::makeService() {
  if (!aiEnabled()) return AIError::blocked(kAIOff);
  const auto kind = chosenEngine();
  if (!kind) return AIError::notConfigured(kNoEngine);
  const EngineStatus s = status(*kind);
  if (!s.ready) return AIError::unavailable(s.text);
  std::shared_ptr<AIBackend> engine;
  try {
    engine = backend(*kind);
  } catch (const AIError& e) {
    return e;
  }
  std::weak_ptr<Life> weak = life_;
  AIService::Consent consent = [weak, this](const AIConsentRequest& request, std::stop_token stop) {
    auto life = weak.lock();
    if (!life) return false;
    return life->answeredOnMain(
        [this, request](std::function<void(bool)> answer) { confirmSend(request, std::move(answer)); }, stop);
  };
  return std::make_shared<AIService>(std::move(engine), std::move(consent), ignoredApps());
}

void AIEngine::deleteModel(const LocalModel& model) {
  if (runtime_ && runtimeModelID_ == model.id) {
    stopRuntimeLater(std::move(runtime_));
    runtime_.reset();
    runtimeModelID_.clear();
  }
  downloader_->remove(model);
}

void AIEngine::saveKey(const std::string& key) { setKey(key); }

void AIEngine::removeKey() { setKey(std::nullopt); }

void AIEngine::setKey(std::optional<std::string> key) {
  const CloudProvider provider = chosenProvider();
  cloudTest_.reset();
  emit changed();
  // The keyring answers over D-Bus; a daemon that hangs must not hold the
  // main thread. Saves run one after another, in the order they were made.
  auto keys = d_.keys;
  auto life = life_;
  keyPool_.start([keys, life, provider, key = std::move(key), this] {
    std::optional<std::string> error;
    try {
      keys->setKey(key, provider);
    } catch (const AIKeyStoreError& e) {
      error = e.sentence();
    }
    const bool saved = keys->key(provider).has_value();
    life->post([this, error, saved] {
      keyError_ = error;
      keySaved_ = saved;
      emit changed();
    });
  });
}

void AIEngine::refreshKeyState() {
  const CloudProvider provider = chosenProvider();
  auto keys = d_.keys;
  auto life = life_;
  keyPool_.start([keys, life, provider, this] {
    const bool saved = keys->key(provider).has_value();
    life->post([this, saved] {
      if (keySaved_ == saved) return;
      keySaved_ = saved;
      emit changed();
    });
  });
}

void AIEngine::testCloud() {
  ++cloudTesting_;
  cloudTest_.reset();
  emit changed();
  const CloudConfig config = d_.prefs.cloudConfig();
  auto keys = d_.keys;
  auto usage = usage_;
  auto session = d_.cloudSession;
  life_->start([life = life_, config, keys, usage, session, this] {
    std::string sentence;
    if (auto e = config.validate()) {
      sentence = e->sentence();
    } else {
      try {
        CloudBackend engine(config, [keys, provider = config.provider] { return keys->key(provider); }, usage,
                            session);
        engine.text(AIRequest{kTestSystem, kTestUser, 16, 0}, life->token());
        sentence = "It works. " + config.host() + " accepted the API key and the model name.";
      } catch (const AIError& e) {
        sentence = e.sentence();
      }
    }
    life->post([this, sentence] {
      cloudTest_ = sentence;
      --cloudTesting_;
      emit changed();
    });
  });
}

void AIEngine::appLaunched() {
  if (!runtimeURL_) return;
  // Ending an orphan waits for it; nothing else needs to.
  life_->start([pid = d_.dataFolder / kPidFileName, exe = *runtimeURL_] { LocalRuntime::reapOrphan(pid, exe); });
}

void AIEngine::appWillQuit() {
  // Every wait for an answer on the main thread ends with no.
  life_->stopWork();
  if (runtime_) runtime_->stopAndWait();
}

}  // namespace vd
