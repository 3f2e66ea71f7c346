#pragma once

#include <memory>

#include "core/ai/AIBackend.h"
#include "platform/SystemModel.h"

namespace vd {

// The engine over the operating system's own language model, so nothing
// leaves this computer. Every request makes its own session on the model;
// the engine keeps nothing between requests and may be called from any
// thread. Where the model is not available (always, on Linux) both requests
// fail with AIError::unavailable and the model's status sentence.
class AppleBackend final : public AIBackend {
 public:
  explicit AppleBackend(std::shared_ptr<SystemModel> model) : model_(std::move(model)) {}

  AIEngineKind kind() const override { return AIEngineKind::apple; }
  int maxChunkChars() const override { return 2500; }
  std::string destination() const override { return "this computer"; }

  std::string text(const AIRequest& request, std::stop_token stop) override;
  // One compact JSON object: {"title", "tags"}, {"keywords", "kind",
  // "daysBack"} or {"clip", "answer"}, with exactly those keys.
  std::string structured(const AIRequest& request, AIStructured as, std::stop_token stop) override;

  // The shape the model is asked to fill for each kind.
  static const SystemModel::Schema& schemaFor(AIStructured as);

  static constexpr const char* tooLongSentence = "That clip is too long for the system language model.";
  static constexpr const char* noAnswerSentence = "The system language model couldn't answer that.";

 private:
  SystemModel::Request start(const AIRequest& request);

  std::shared_ptr<SystemModel> model_;
};

}  // namespace vd
