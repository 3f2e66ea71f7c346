#pragma once

#include <functional>
#include <string>
#include <variant>

#include "core/ai/AIAction.h"
#include "core/ai/AIError.h"
#include "core/ai/RewriteStyle.h"
#include "core/model/ClipRecord.h"

namespace vd {

// Runs AI actions over one chosen engine, off the main thread, and answers
// on it: the application's side of the core AIService. The model never makes
// one: it asks the AI coordinator for it.
class AIActionRunner {
 public:
  struct Outcome {
    std::string text;
    // How many instruction-like sentences were left out of what was sent.
    int strippedInjection = 0;
    // How many requests the text was split into.
    int chunks = 1;

    bool operator==(const Outcome&) const = default;
  };
  using Result = std::variant<Outcome, AIError>;
  // Asked on the main thread when the clip's text tries to instruct an AI
  // and the action is not a summary; answered, later, with true to send
  // the text unchanged.
  using ConfirmInjected = std::function<void(std::function<void(bool)> answer)>;

  virtual ~AIActionRunner() = default;

  // Runs one action on the clip and returns at once; `done` is called once,
  // on the main thread, with the outcome or the error. Before anything is
  // sent the clip is checked (a refused clip fails with the reason), a
  // custom instruction of fewer than 3 characters after trimming fails with
  // "Type what the AI should do with this clip.", and an injected
  // instruction is left out (summarise) or confirmed (every other action;
  // refused: "Cancelled. This clip contains text that tries to instruct an
  // AI."). `done` may never be called when the engine never answers.
  virtual void run(AIAction action, RewriteStyle style, const std::string& language,
                   const std::string& instruction, const ClipRecord& clip,
                   ConfirmInjected confirmInjected, std::function<void(Result)> done) = 0;
};

}  // namespace vd
