#pragma once

#include <functional>
#include <string>

namespace vd {

class LoginItem;
class Settings;

namespace LoginItemLaunch {

// The start-up step: the first launch before onboarding switches launch at
// login on, once per user, and logs the state that then holds. A failed
// switch still counts as applied, so it is not retried at the next launch.
void applyDefaultOnLaunch(LoginItem& item, Settings& settings,
                          const std::function<void(const std::string&)>& log);

}  // namespace LoginItemLaunch
}  // namespace vd
