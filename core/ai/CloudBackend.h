#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <stop_token>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "core/ai/AIBackend.h"
#include "core/ai/AIUsage.h"
#include "core/ai/CloudConfig.h"
#include "core/net/HttpClient.h"
#include "core/net/HttpRequest.h"

namespace vd {

// The engine that sends a request to a chat API over HTTP, in the
// Anthropic Messages dialect or the OpenAI-compatible chat completions one,
// as its configuration says. One request per call, no retry, no streaming.
// Keys, clip texts, bodies and headers are never logged.
class CloudBackend final : public AIBackend {
 public:
  // The API key at the moment a request is built; none when there is none.
  using KeyCallback = std::function<std::optional<std::string>()>;

  static constexpr const char* anthropicVersion = "2026-10-21";

  // Without a session, a client of its own is made (CurlHttpClient).
  CloudBackend(CloudConfig config, KeyCallback apiKey, std::shared_ptr<AIUsage> usage,
               std::shared_ptr<HttpClient> session = nullptr);

  const CloudConfig& config() const { return config_; }
  // Seconds without progress before a request fails; 30 unless changed
  // before first use.
  double timeout() const { return timeout_; }
  void setTimeout(double seconds) { timeout_ = seconds; }
  // Asks an OpenAI-compatible server on this computer to switch the
  // model's thinking off.
  bool localThinkingOff() const { return localThinkingOff_; }
  void setLocalThinkingOff(bool off) { localThinkingOff_ = off; }

  AIEngineKind kind() const override;
  int maxChunkChars() const override;
  std::string destination() const override;
  std::string text(const AIRequest& request, std::stop_token stop) override;
  std::string structured(const AIRequest& request, AIStructured as, std::stop_token stop) override;

  // The HTTP request for one call: the configuration checked, then the
  // endpoint, and only then the key asked for. Throws AIError.
  HttpRequest request(const AIRequest& request, std::optional<AIStructured> schema) const;
  // The body in the provider's field order.
  nlohmann::ordered_json body(const AIRequest& request, std::optional<AIStructured> schema) const;
  // The reply text of a 2xx body. Throws AIError.
  static std::string parse(CloudProvider provider, std::string_view body);
  // The bytes from the first "{" through the last "}" when they parse as
  // JSON.
  static std::optional<std::string> extractJSON(std::string_view reply);

 private:
  std::string send(const AIRequest& request, std::optional<AIStructured> schema, std::stop_token stop);

  CloudConfig config_;
  KeyCallback apiKey_;
  std::shared_ptr<AIUsage> usage_;
  std::shared_ptr<HttpClient> session_;
  double timeout_ = 30;
  bool localThinkingOff_ = false;
};

}  // namespace vd
