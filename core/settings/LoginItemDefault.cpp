#include "core/settings/LoginItemDefault.h"

namespace vd::LoginItemDefault {

Outcome applyOnLaunch(bool onboarded, bool& defaulted, const std::function<void()>& registerItem) {
  if (defaulted) return Outcome::leftAlone;
  defaulted = true;
  // Someone who went through onboarding already chose for themselves.
  if (onboarded) return Outcome::leftAlone;
  if (registerItem) registerItem();
  return Outcome::registered;
}

}  // namespace vd::LoginItemDefault
