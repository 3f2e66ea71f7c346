#include "app/ai/AISettings.h"

#include <QJSEngine>

#include <optional>
#include <string>

#include "core/settings/SettingsRules.h"

namespace vd {
namespace {

AISettings* installed = nullptr;

QString readText(const SettingsStore& store, const char* key, const std::string& fallback) {
  return QString::fromStdString(SettingsRules::text(store.get(key), fallback));
}

// Only spaces and tabs: the cloud configuration trims the rest itself, and
// a value that is nothing but those must not count as typed.
std::optional<std::string> typed(const QString& value) {
  const std::string s = value.toStdString();
  const auto first = s.find_first_not_of(" \t");
  if (first == std::string::npos) return std::nullopt;
  const auto last = s.find_last_not_of(" \t");
  return s.substr(first, last - first + 1);
}

}  // namespace

AISettings::AISettings(std::filesystem::path folder, QObject* parent)
    : QObject(parent), store_(std::move(folder)) {
  engine_ = readText(store_, engineKey, "");
  localModelID_ = readText(store_, localModelKey, "");
  cloudProvider_ = readText(store_, cloudProviderKey, std::string(id(CloudProvider::anthropic)));
  cloudBase_ = readText(store_, cloudBaseKey, "");
  cloudModel_ = readText(store_, cloudModelKey, "");
  suggestLabels_ = SettingsRules::looseBool(store_.get(suggestLabelsKey));
  localRuntime_ = readText(store_, localRuntimeKey, "");
}

AISettings::~AISettings() {
  if (installed == this) installed = nullptr;
}

AISettings& AISettings::shared() {
  if (installed == nullptr) {
    // Lives as long as the process, like the choices it mirrors.
    static AISettings* fallback = new AISettings(SettingsStore::defaultFolder());
    installed = fallback;
  }
  return *installed;
}

void AISettings::installShared(AISettings* settings) { installed = settings; }

AISettings* AISettings::create(QQmlEngine*, QJSEngine*) {
  AISettings* s = &shared();
  QJSEngine::setObjectOwnership(s, QJSEngine::CppOwnership);
  return s;
}

// The in-memory value stands even when the file cannot be written: the
// store writes the key again with its next change.
void AISettings::writeText(const char* key, QString& field, const QString& value) {
  field = value;
  (void)store_.set(key, value.toStdString());
}

void AISettings::setEngine(const QString& engine) {
  writeText(engineKey, engine_, engine);
  emit engineChanged();
}

void AISettings::setLocalModelID(const QString& id) {
  writeText(localModelKey, localModelID_, id);
  emit localModelIDChanged();
}

void AISettings::setCloudProvider(const QString& provider) {
  writeText(cloudProviderKey, cloudProvider_, provider);
  emit cloudProviderChanged();
}

void AISettings::setCloudBase(const QString& base) {
  writeText(cloudBaseKey, cloudBase_, base);
  emit cloudBaseChanged();
}

void AISettings::setCloudModel(const QString& model) {
  writeText(cloudModelKey, cloudModel_, model);
  emit cloudModelChanged();
}

void AISettings::setSuggestLabels(bool on) {
  suggestLabels_ = on;
  (void)store_.set(suggestLabelsKey, on);
  emit suggestLabelsChanged();
}

void AISettings::setLocalRuntime(const QString& path) {
  writeText(localRuntimeKey, localRuntime_, path);
  emit localRuntimeChanged();
}

CloudConfig AISettings::cloudConfig() const {
  const auto provider = cloudProvider_.toStdString() == id(CloudProvider::openAICompatible)
                            ? CloudProvider::openAICompatible
                            : CloudProvider::anthropic;
  const auto base = typed(cloudBase_);
  const auto model = typed(cloudModel_);
  return CloudConfig(provider, base ? std::optional<std::string_view>(*base) : std::nullopt,
                     model ? std::optional<std::string_view>(*model) : std::nullopt);
}

}  // namespace vd
