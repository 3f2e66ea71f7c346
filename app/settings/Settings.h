#pragma once

#include <QDateTime>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>

#include "core/model/Date.h"
#include "core/settings/Preferences.h"
#include "core/settings/SettingsStore.h"

namespace vd {

// The application's preferences as one observable object: every part of
// the application reads them here, views bind to the properties, and each
// set is on disk before the setter returns. Values are read once, when the
// object is made; a missing or mistyped stored value reads as its default.
// Every set notifies, also when the value did not change. Main thread only.
class Settings : public QObject {
  Q_OBJECT
  Q_PROPERTY(QStringList ignoredApps READ ignoredApps WRITE setIgnoredApps NOTIFY ignoredAppsChanged)
  Q_PROPERTY(int secretHours READ secretHours WRITE setSecretHours NOTIFY secretHoursChanged)
  Q_PROPERTY(bool dontSaveSecrets READ dontSaveSecrets WRITE setDontSaveSecrets NOTIFY dontSaveSecretsChanged)
  Q_PROPERTY(int codeSeconds READ codeSeconds WRITE setCodeSeconds NOTIFY codeSecondsChanged)
  Q_PROPERTY(bool wipeSecretsFromClipboard READ wipeSecretsFromClipboard WRITE setWipeSecretsFromClipboard NOTIFY wipeSecretsFromClipboardChanged)
  Q_PROPERTY(bool cleanLinks READ cleanLinks WRITE setCleanLinks NOTIFY cleanLinksChanged)
  Q_PROPERTY(bool closeAfterPaste READ closeAfterPaste WRITE setCloseAfterPaste NOTIFY closeAfterPasteChanged)
  Q_PROPERTY(bool notchPopup READ notchPopup WRITE setNotchPopup NOTIFY notchPopupChanged)
  Q_PROPERTY(QString appearance READ appearance WRITE setAppearance NOTIFY appearanceChanged)
  Q_PROPERTY(QVariantMap retentionDays READ retentionDays WRITE setRetentionDays NOTIFY retentionDaysChanged)
  Q_PROPERTY(bool snippetsEnabled READ snippetsEnabled WRITE setSnippetsEnabled NOTIFY snippetsEnabledChanged)
  Q_PROPERTY(QString snippetPrefix READ snippetPrefix WRITE setSnippetPrefix NOTIFY snippetPrefixChanged)
  Q_PROPERTY(QDateTime pausedUntil READ pausedUntil WRITE setPausedUntil NOTIFY pausedUntilChanged)
  Q_PROPERTY(QVariantMap hotkeys READ hotkeys WRITE setHotkeys NOTIFY hotkeysChanged)
  Q_PROPERTY(bool loginItemDefaulted READ loginItemDefaulted WRITE setLoginItemDefaulted NOTIFY loginItemDefaultedChanged)
  Q_PROPERTY(bool onboarded READ onboarded WRITE setOnboarded NOTIFY onboardedChanged)
  Q_PROPERTY(QDateTime lastBackup READ lastBackup WRITE setLastBackup NOTIFY lastBackupChanged)
  Q_PROPERTY(bool aiEnabled READ aiEnabled WRITE setAiEnabled NOTIFY aiEnabledChanged)
  Q_PROPERTY(QString dropFrom READ dropFrom WRITE setDropFrom NOTIFY dropFromChanged)
  Q_PROPERTY(bool cliEnabled READ cliEnabled WRITE setCliEnabled NOTIFY cliEnabledChanged)
  Q_PROPERTY(bool isPaused READ isPaused NOTIFY pausedUntilChanged)
  Q_PROPERTY(QVariantMap defaultHotkeys READ defaultHotkeysMap CONSTANT)

 public:
  using Clock = std::function<Date()>;

  // Over the preferences file in `folder`; tests pass a folder of their own.
  explicit Settings(std::filesystem::path folder, Clock clock = systemNow,
                    QObject* parent = nullptr);
  ~Settings() override;

  // The instance the application runs on: the one installed at start-up,
  // else one over the user's configuration folder, made on first use.
  static Settings& shared();
  // Start-up installs the instance before anything reads shared(); the
  // caller keeps ownership.
  static void installShared(Settings* settings);

  static Date systemNow();
  static const HotkeyTable& defaultHotkeys() { return HotkeyDefaults::current(); }

  // The values as plain C++ types, for the core and the model.
  const Preferences& values() const { return p_; }
  bool isPaused() const { return Preferences::isPaused(p_.pausedUntil, clock_()); }

  QStringList ignoredApps() const;
  int secretHours() const { return p_.secretHours; }
  bool dontSaveSecrets() const { return p_.dontSaveSecrets; }
  int codeSeconds() const { return p_.codeSeconds; }
  bool wipeSecretsFromClipboard() const { return p_.wipeSecretsFromClipboard; }
  bool cleanLinks() const { return p_.cleanLinks; }
  bool closeAfterPaste() const { return p_.closeAfterPaste; }
  bool notchPopup() const { return p_.notchPopup; }
  QString appearance() const { return QString::fromStdString(p_.appearance); }
  QVariantMap retentionDays() const;
  bool snippetsEnabled() const { return p_.snippetsEnabled; }
  QString snippetPrefix() const { return QString::fromStdString(p_.snippetPrefix); }
  QDateTime pausedUntil() const;
  QVariantMap hotkeys() const;
  bool loginItemDefaulted() const { return p_.loginItemDefaulted; }
  bool onboarded() const { return p_.onboarded; }
  QDateTime lastBackup() const;
  bool aiEnabled() const { return p_.aiEnabled; }
  QString dropFrom() const { return QString::fromStdString(p_.dropFrom); }
  bool cliEnabled() const { return p_.cliEnabled; }
  QVariantMap defaultHotkeysMap() const;

  void setIgnoredApps(const QStringList& apps);
  void setSecretHours(int hours);
  void setDontSaveSecrets(bool on);
  void setCodeSeconds(int seconds);
  void setWipeSecretsFromClipboard(bool on);
  void setCleanLinks(bool on);
  void setCloseAfterPaste(bool on);
  void setNotchPopup(bool on);
  void setAppearance(const QString& appearance);
  // Values that are no whole number are left out.
  void setRetentionDays(const QVariantMap& days);
  void setRetentionDays(const std::map<std::string, int>& days);
  void setSnippetsEnabled(bool on);
  void setSnippetPrefix(const QString& prefix);
  // An invalid QDateTime is none, and removes the key.
  void setPausedUntil(const QDateTime& until);
  void setPausedUntil(std::optional<Date> until);
  void setHotkeys(const QVariantMap& hotkeys);
  void setHotkeys(const HotkeyTable& hotkeys);
  void setLoginItemDefaulted(bool done);
  void setOnboarded(bool done);
  void setLastBackup(const QDateTime& when);
  void setLastBackup(std::optional<Date> when);
  void setAiEnabled(bool on);
  void setDropFrom(const QString& from);
  void setCliEnabled(bool on);

 signals:
  void ignoredAppsChanged();
  void secretHoursChanged();
  void dontSaveSecretsChanged();
  void codeSecondsChanged();
  void wipeSecretsFromClipboardChanged();
  void cleanLinksChanged();
  void closeAfterPasteChanged();
  void notchPopupChanged();
  void appearanceChanged();
  void retentionDaysChanged();
  void snippetsEnabledChanged();
  void snippetPrefixChanged();
  void pausedUntilChanged();
  void hotkeysChanged();
  void loginItemDefaultedChanged();
  void onboardedChanged();
  void lastBackupChanged();
  void aiEnabledChanged();
  void dropFromChanged();
  void cliEnabledChanged();

 private:
  void write(const char* key, SettingsValue value);
  void writeDate(const char* key, const std::optional<Date>& when);

  SettingsStore store_;
  Clock clock_;
  Preferences p_;
};

}  // namespace vd
