#pragma once

#include <memory>

#include "core/ai/AIBackend.h"
#include "core/ai/AIUsage.h"
#include "core/ai/LocalRuntime.h"
#include "core/net/HttpClient.h"

namespace vd {

// The engine for a model served on this computer: each request runs
// through the runtime (which starts or joins the server) and goes to it
// with the cloud engine pointed at its loopback address, with the launch's
// access key as bearer key. Nothing is recorded as leaving.
class LocalBackend final : public AIBackend {
 public:
  LocalBackend(std::shared_ptr<LocalRuntime> runtime, std::shared_ptr<AIUsage> usage,
               std::shared_ptr<HttpClient> session = nullptr)
      : runtime_(std::move(runtime)), usage_(std::move(usage)), session_(std::move(session)) {}

  AIEngineKind kind() const override { return AIEngineKind::local; }
  int maxChunkChars() const override { return 3500; }
  std::string destination() const override { return "this computer"; }

  // A start that fails is AIError::unavailable with the runtime's
  // sentence; the cloud engine's errors pass through.
  std::string text(const AIRequest& request, std::stop_token stop) override;
  std::string structured(const AIRequest& request, AIStructured as, std::stop_token stop) override;

 private:
  std::shared_ptr<LocalRuntime> runtime_;
  std::shared_ptr<AIUsage> usage_;
  std::shared_ptr<HttpClient> session_;
};

}  // namespace vd
