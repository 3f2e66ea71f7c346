#pragma once

#include <optional>
#include <string>

namespace vd {

// Whether an engine can take a request now, the sentence the AI page shows
// (also the refusal's text) and what the page offers to mend it.
struct EngineStatus {
  enum class Fix {
    openSystemSettings,  // the system's own settings would switch it on
    chooseRuntime,       // the model server program must be named
    addKey,              // no API key is stored
  };

  bool ready = false;
  std::string text;
  std::optional<Fix> fix;

  bool operator==(const EngineStatus&) const = default;
};

}  // namespace vd
