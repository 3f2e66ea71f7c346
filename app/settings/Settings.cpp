#include "app/settings/Settings.h"

#include <chrono>
#include <cmath>

namespace vd {
namespace {

namespace K = PreferenceKeys;

Settings* installed = nullptr;

QDateTime toDateTime(const std::optional<Date>& d) {
  if (!d) return {};
  return QDateTime::fromMSecsSinceEpoch(static_cast<qint64>(std::llround(*d * 1000.0)),
                                        Qt::UTC);
}

std::optional<Date> fromDateTime(const QDateTime& t) {
  if (!t.isValid()) return std::nullopt;
  return static_cast<Date>(t.toMSecsSinceEpoch()) / 1000.0;
}

SettingsValue::List textList(const std::vector<std::string>& texts) {
  SettingsValue::List list;
  for (const auto& t : texts) list.emplace_back(t);
  return list;
}

}  // namespace

Settings::Settings(std::filesystem::path folder, Clock clock, QObject* parent)
    : QObject(parent), store_(std::move(folder)), clock_(std::move(clock)),
      p_(Preferences::read(store_)) {}

Settings::~Settings() {
  if (installed == this) installed = nullptr;
}

Settings& Settings::shared() {
  if (installed == nullptr) {
    // Lives as long as the process, like the preferences it mirrors.
    static Settings* fallback = new Settings(SettingsStore::defaultFolder());
    installed = fallback;
  }
  return *installed;
}

void Settings::installShared(Settings* settings) { installed = settings; }

Date Settings::systemNow() {
  using namespace std::chrono;
  return duration<double>(system_clock::now().time_since_epoch()).count();
}

// The in-memory value stands even when the file cannot be written: the
// next set writes the whole set again.
void Settings::write(const char* key, SettingsValue value) {
  (void)store_.set(key, std::move(value));
}

void Settings::writeDate(const char* key, const std::optional<Date>& when) {
  if (when) {
    (void)store_.set(key, SettingsDate{*when});
  } else {
    (void)store_.remove(key);
  }
}

QStringList Settings::ignoredApps() const {
  QStringList out;
  for (const auto& a : p_.ignoredApps) out << QString::fromStdString(a);
  return out;
}

QVariantMap Settings::retentionDays() const {
  QVariantMap out;
  for (const auto& [group, days] : p_.retentionDays) {
    out.insert(QString::fromStdString(group), days);
  }
  return out;
}

QDateTime Settings::pausedUntil() const { return toDateTime(p_.pausedUntil); }
QDateTime Settings::lastBackup() const { return toDateTime(p_.lastBackup); }

QVariantMap Settings::hotkeys() const {
  QVariantMap out;
  for (const auto& [action, text] : p_.hotkeys) {
    out.insert(QString::fromStdString(action), QString::fromStdString(text));
  }
  return out;
}

QVariantMap Settings::defaultHotkeysMap() const {
  QVariantMap out;
  for (const auto& [action, text] : defaultHotkeys()) {
    out.insert(QString::fromStdString(action), QString::fromStdString(text));
  }
  return out;
}

void Settings::setIgnoredApps(const QStringList& apps) {
  p_.ignoredApps.clear();
  for (const auto& a : apps) p_.ignoredApps.push_back(a.toStdString());
  write(K::ignoredApps, textList(p_.ignoredApps));
  emit ignoredAppsChanged();
}

void Settings::setSecretHours(int hours) {
  p_.secretHours = hours;
  write(K::secretHours, hours);
  emit secretHoursChanged();
}

void Settings::setDontSaveSecrets(bool on) {
  p_.dontSaveSecrets = on;
  write(K::dontSaveSecrets, on);
  emit dontSaveSecretsChanged();
}

void Settings::setCodeSeconds(int seconds) {
  p_.codeSeconds = seconds;
  write(K::codeSeconds, seconds);
  emit codeSecondsChanged();
}

void Settings::setWipeSecretsFromClipboard(bool on) {
  p_.wipeSecretsFromClipboard = on;
  write(K::wipeSecretsFromClipboard, on);
  emit wipeSecretsFromClipboardChanged();
}

void Settings::setCleanLinks(bool on) {
  p_.cleanLinks = on;
  write(K::cleanLinks, on);
  emit cleanLinksChanged();
}

void Settings::setCloseAfterPaste(bool on) {
  p_.closeAfterPaste = on;
  write(K::closeAfterPaste, on);
  emit closeAfterPasteChanged();
}

void Settings::setNotchPopup(bool on) {
  p_.notchPopup = on;
  write(K::notchPopup, on);
  emit notchPopupChanged();
}

void Settings::setAppearance(const QString& appearance) {
  p_.appearance = appearance.toStdString();
  write(K::appearance, p_.appearance);
  emit appearanceChanged();
}

void Settings::setRetentionDays(const QVariantMap& days) {
  std::map<std::string, int> table;
  for (auto it = days.begin(); it != days.end(); ++it) {
    bool ok = false;
    const double d = it.value().toDouble(&ok);
    if (ok && std::isfinite(d) && std::trunc(d) == d && std::fabs(d) <= 2147483647.0) {
      table.emplace(it.key().toStdString(), static_cast<int>(d));
    }
  }
  setRetentionDays(table);
}

void Settings::setRetentionDays(const std::map<std::string, int>& days) {
  p_.retentionDays = days;
  SettingsValue::Table table;
  for (const auto& [group, n] : days) table.emplace(group, n);
  write(K::retentionDays, std::move(table));
  emit retentionDaysChanged();
}

void Settings::setSnippetsEnabled(bool on) {
  p_.snippetsEnabled = on;
  write(K::snippetsEnabled, on);
  emit snippetsEnabledChanged();
}

void Settings::setSnippetPrefix(const QString& prefix) {
  p_.snippetPrefix = prefix.toStdString();
  write(K::snippetPrefix, p_.snippetPrefix);
  emit snippetPrefixChanged();
}

void Settings::setPausedUntil(const QDateTime& until) { setPausedUntil(fromDateTime(until)); }

void Settings::setPausedUntil(std::optional<Date> until) {
  p_.pausedUntil = until;
  writeDate(K::pausedUntil, until);
  emit pausedUntilChanged();
}

void Settings::setHotkeys(const QVariantMap& hotkeys) {
  HotkeyTable table;
  for (auto it = hotkeys.begin(); it != hotkeys.end(); ++it) {
    table.emplace(it.key().toStdString(), it.value().toString().toStdString());
  }
  setHotkeys(table);
}

void Settings::setHotkeys(const HotkeyTable& hotkeys) {
  p_.hotkeys = hotkeys;
  SettingsValue::Table table;
  for (const auto& [action, text] : hotkeys) table.emplace(action, text);
  write(K::hotkeys, std::move(table));
  emit hotkeysChanged();
}

void Settings::setLoginItemDefaulted(bool done) {
  p_.loginItemDefaulted = done;
  write(K::loginItemDefaulted, done);
  emit loginItemDefaultedChanged();
}

void Settings::setOnboarded(bool done) {
  p_.onboarded = done;
  write(K::onboarded, done);
  emit onboardedChanged();
}

void Settings::setLastBackup(const QDateTime& when) { setLastBackup(fromDateTime(when)); }

void Settings::setLastBackup(std::optional<Date> when) {
  p_.lastBackup = when;
  writeDate(K::lastBackup, when);
  emit lastBackupChanged();
}

void Settings::setAiEnabled(bool on) {
  p_.aiEnabled = on;
  write(K::aiEnabled, on);
  emit aiEnabledChanged();
}

void Settings::setDropFrom(const QString& from) {
  p_.dropFrom = from.toStdString();
  write(K::dropFrom, p_.dropFrom);
  emit dropFromChanged();
}

void Settings::setCliEnabled(bool on) {
  p_.cliEnabled = on;
  write(K::cliEnabled, on);
  emit cliEnabledChanged();
}

}  // namespace vd
