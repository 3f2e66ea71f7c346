#pragma once

#include <string>

namespace vd {

// What the user is asked to allow before clip text goes to a cloud engine.
struct AIConsentRequest {
  std::string destination;  // the engine's destination, such as its host
  std::string summary;      // "1234 characters from this clip"
  std::string preview;      // the exact text to be sent, before chunking and prompts
  // Asked every time: a standing consent for the session never answers it,
  // for the texts it shows were chosen from the history, not by the user.
  bool alwaysAsk = false;

  bool operator==(const AIConsentRequest&) const = default;
};

}  // namespace vd
