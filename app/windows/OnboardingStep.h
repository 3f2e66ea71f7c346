#pragma once

namespace vd {

// The first-run window's steps, in order.
enum class OnboardingStep { welcome, access, input, screen };

}  // namespace vd
