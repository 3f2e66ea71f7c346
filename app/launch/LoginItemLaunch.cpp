#include "app/launch/LoginItemLaunch.h"

#include "app/settings/Settings.h"
#include "core/settings/LoginItemDefault.h"
#include "platform/LoginItem.h"

namespace vd::LoginItemLaunch {

void applyDefaultOnLaunch(LoginItem& item, Settings& settings,
                          const std::function<void(const std::string&)>& log) {
  bool defaulted = settings.loginItemDefaulted();
  LoginItem::State state = LoginItem::State::off;
  const LoginItemDefault::Outcome outcome =
      LoginItemDefault::applyOnLaunch(settings.onboarded(), defaulted, [&] { state = item.set(true); });
  if (defaulted && !settings.loginItemDefaulted()) settings.setLoginItemDefaulted(true);
  if (outcome == LoginItemDefault::Outcome::registered && log)
    log(std::string("login item: switched on by default, state ") + LoginItem::name(state));
}

}  // namespace vd::LoginItemLaunch
