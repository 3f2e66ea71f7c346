#pragma once

#include <functional>

namespace vd::LoginItemDefault {

enum class Outcome { registered, leftAlone };

// Launch at login is switched on by the application once per user, at the
// first launch before onboarding; `defaulted` records that the decision was
// made, whatever its result, so it is never made again.
Outcome applyOnLaunch(bool onboarded, bool& defaulted, const std::function<void()>& registerItem);

}  // namespace vd::LoginItemDefault
