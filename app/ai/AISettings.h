#pragma once

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <filesystem>

#include "core/ai/CloudConfig.h"
#include "core/settings/SettingsStore.h"

class QJSEngine;
class QQmlEngine;

namespace vd {

// The user's AI choices as one observable object: the engine, the local
// model and the program that runs it, the cloud provider with its address
// and model, and whether new clips get suggested labels. It keeps its own
// store over the preferences folder; the store writes only the key it
// changes, so the application preferences' keys stand.
//
// Values are read once, when the object is made, and stored exactly as
// typed; trimming and defaults belong to cloudConfig(). Every set writes
// its key at once and notifies, also when the value did not change.
// Main thread only.
class AISettings : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_SINGLETON
  Q_PROPERTY(QString engine READ engine WRITE setEngine NOTIFY engineChanged)
  Q_PROPERTY(QString localModelID READ localModelID WRITE setLocalModelID NOTIFY localModelIDChanged)
  Q_PROPERTY(QString cloudProvider READ cloudProvider WRITE setCloudProvider NOTIFY cloudProviderChanged)
  Q_PROPERTY(QString cloudBase READ cloudBase WRITE setCloudBase NOTIFY cloudBaseChanged)
  Q_PROPERTY(QString cloudModel READ cloudModel WRITE setCloudModel NOTIFY cloudModelChanged)
  Q_PROPERTY(bool suggestLabels READ suggestLabels WRITE setSuggestLabels NOTIFY suggestLabelsChanged)
  Q_PROPERTY(QString localRuntime READ localRuntime WRITE setLocalRuntime NOTIFY localRuntimeChanged)

 public:
  static constexpr const char* engineKey = "ai.engine";
  static constexpr const char* localModelKey = "ai.localModel";
  static constexpr const char* cloudProviderKey = "ai.cloudProvider";
  static constexpr const char* cloudBaseKey = "ai.cloudBase";
  static constexpr const char* cloudModelKey = "ai.cloudModel";
  static constexpr const char* suggestLabelsKey = "ai.suggestLabels";
  static constexpr const char* localRuntimeKey = "ai.localRuntime";

  // Over the preferences file in `folder`; tests pass a folder of their own.
  explicit AISettings(std::filesystem::path folder, QObject* parent = nullptr);
  ~AISettings() override;

  // The instance the application runs on: the one installed at start-up,
  // else one over the user's configuration folder, made on first use.
  static AISettings& shared();
  // The caller keeps ownership.
  static void installShared(AISettings* settings);
  // The views see the shared instance, which no engine owns.
  static AISettings* create(QQmlEngine*, QJSEngine*);

  QString engine() const { return engine_; }
  QString localModelID() const { return localModelID_; }
  QString cloudProvider() const { return cloudProvider_; }
  QString cloudBase() const { return cloudBase_; }
  QString cloudModel() const { return cloudModel_; }
  bool suggestLabels() const { return suggestLabels_; }
  // The path of the local model server program as typed; empty means the
  // one found on PATH.
  QString localRuntime() const { return localRuntime_; }

  void setEngine(const QString& engine);
  void setLocalModelID(const QString& id);
  void setCloudProvider(const QString& provider);
  void setCloudBase(const QString& base);
  void setCloudModel(const QString& model);
  void setSuggestLabels(bool on);
  void setLocalRuntime(const QString& path);

  // The cloud choices as the cloud engine takes them, built afresh on each
  // call: only the exact text "openAICompatible" picks that provider, and
  // an address or model that is blank after trimming spaces and tabs is
  // left to the provider's default.
  CloudConfig cloudConfig() const;

 signals:
  void engineChanged();
  void localModelIDChanged();
  void cloudProviderChanged();
  void cloudBaseChanged();
  void cloudModelChanged();
  void suggestLabelsChanged();
  void localRuntimeChanged();

 private:
  void writeText(const char* key, QString& field, const QString& value);

  SettingsStore store_;
  QString engine_;
  QString localModelID_;
  QString cloudProvider_;
  QString cloudBase_;
  QString cloudModel_;
  bool suggestLabels_ = false;
  QString localRuntime_;
};

}  // namespace vd
