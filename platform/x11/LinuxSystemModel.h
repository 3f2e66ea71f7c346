#pragma once

#include "platform/SystemModel.h"

namespace vd {

// Linux has no language model of the system's own: nothing to update and
// nothing to switch on, so this computer is simply not eligible.
class LinuxSystemModel final : public SystemModel {
 public:
  Availability availability() override { return Availability::deviceNotEligible; }
  std::vector<std::string> supportedLanguages() override { return {}; }
  // Never reached through the engine, which checks availability first.
  Response respond(const Request& request, std::stop_token stop) override;
};

}  // namespace vd
