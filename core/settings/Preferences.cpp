#include "core/settings/Preferences.h"

#include "core/policy/PasteboardPolicy.h"
#include "core/settings/SettingsRules.h"
#include "core/settings/SettingsStore.h"

namespace vd {

std::vector<std::string> Preferences::defaultIgnoredApps() {
  const auto& apps = PasteboardPolicy::defaultExcludedApps();
  // The set is ordered by byte, which is the ascending order of the texts.
  return {apps.begin(), apps.end()};
}

Preferences Preferences::read(const SettingsStore& store) {
  namespace K = PreferenceKeys;
  namespace R = SettingsRules;
  const Preferences d;
  Preferences p;
  p.ignoredApps = R::textList(store.get(K::ignoredApps), d.ignoredApps);
  p.secretHours = R::integer(store.get(K::secretHours), d.secretHours);
  p.dontSaveSecrets = R::strictBool(store.get(K::dontSaveSecrets), d.dontSaveSecrets);
  p.codeSeconds = R::integer(store.get(K::codeSeconds), d.codeSeconds);
  p.wipeSecretsFromClipboard =
      R::strictBool(store.get(K::wipeSecretsFromClipboard), d.wipeSecretsFromClipboard);
  p.cleanLinks = R::strictBool(store.get(K::cleanLinks), d.cleanLinks);
  p.closeAfterPaste = R::strictBool(store.get(K::closeAfterPaste), d.closeAfterPaste);
  p.notchPopup = R::strictBool(store.get(K::notchPopup), d.notchPopup);
  p.appearance = R::text(store.get(K::appearance), d.appearance);
  p.retentionDays = R::integerTable(store.get(K::retentionDays));
  p.snippetsEnabled = R::strictBool(store.get(K::snippetsEnabled), d.snippetsEnabled);
  p.snippetPrefix = R::text(store.get(K::snippetPrefix), d.snippetPrefix);
  p.pausedUntil = R::date(store.get(K::pausedUntil));
  p.hotkeys = HotkeyDefaults::migrate(R::textTable(store.get(K::hotkeys)));
  p.loginItemDefaulted = R::looseBool(store.get(K::loginItemDefaulted));
  p.onboarded = R::looseBool(store.get(K::onboarded));
  p.lastBackup = R::date(store.get(K::lastBackup));
  p.aiEnabled = R::looseBool(store.get(K::aiEnabled));
  p.dropFrom = R::text(store.get(K::dropFrom), d.dropFrom);
  p.cliEnabled = R::looseBool(store.get(K::cliEnabled));
  return p;
}

}  // namespace vd
