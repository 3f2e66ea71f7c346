#include "core/ai/AIError.h"

#include <utility>

namespace vd {
namespace {

std::string sentenceOf(AIError::Kind kind, const std::string& text, int status) {
  using K = AIError::Kind;
  const std::string number = std::to_string(status);
  switch (kind) {
    case K::notConfigured:
    case K::unavailable:
    case K::blocked:
      return text;
    case K::http:
      if (status == 401 || status == 403) {
        return text + " didn't accept the API key (error " + number + "). Check the key in Settings > AI.";
      }
      if (status == 404) {
        return text + " doesn't know that model name (error 404). Check the model name in Settings > AI.";
      }
      if (status == 429) {
        return text + " says you've hit a rate limit or ran out of credit (error 429). Try again later.";
      }
      return text + " couldn't answer (error " + number + ").";
    case K::network:
      return "Couldn't reach " + text + ". Check the connection and the address in Settings > AI.";
    case K::missingKey:
      return "No API key is saved. Add one in Settings > AI.";
    case K::insecureAddress:
      return "Only https addresses are allowed, except an address on this computer.";
    case K::badResponse:
      return "The engine's answer couldn't be read.";
    case K::timeout:
      return "The engine took too long and was stopped.";
    case K::languageUnsupported:
      return "This engine doesn't support the language of this clip.";
    case K::declined:
      return "The model declined this text.";
    case K::cancelled:
      return "Cancelled.";
  }
  return {};
}

}  // namespace

AIError::AIError(Kind kind, std::string text, int status)
    : kind_(kind), text_(std::move(text)), status_(status), sentence_(sentenceOf(kind_, text_, status_)) {}

}  // namespace vd
