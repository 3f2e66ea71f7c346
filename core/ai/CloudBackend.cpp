#include "core/ai/CloudBackend.h"

#include <algorithm>
#include <array>

#include "core/ai/AIKeyStore.h"
#include "core/ai/AIKeyStoreError.h"
#include "core/ai/JSONSchemaTools.h"
#include "core/net/CurlHttpClient.h"
#include "core/net/HttpError.h"
#include "core/text/UnicodeText.h"
#include "core/util/Log.h"

namespace vd {
namespace {

using json = nlohmann::ordered_json;

void wipe(std::string& s) {
  volatile char* p = s.data();
  for (std::size_t i = 0; i < s.size(); ++i) p[i] = 0;
  s.clear();
}

// Wipes the header values (the key among them) when a call ends, however
// it ends.
struct HeaderWipe {
  HttpHeaders& headers;
  ~HeaderWipe() {
    for (auto& [name, value] : headers) wipe(value);
  }
};

json strippedSchema(AIStructured s) {
  const json parsed = json::parse(schema(s), nullptr, false);
  if (parsed.is_discarded()) return json::object();
  return JSONSchemaTools::strip(parsed);
}

// "^claude-(haiku|sonnet|opus|fable|mythos)-5", case-sensitive.
bool isGeneration5(std::string_view model) {
  static constexpr std::array<std::string_view, 5> families = {"claude-haiku-5", "claude-sonnet-5", "claude-opus-5",
                                                               "claude-fable-5", "claude-mythos-5"};
  return std::any_of(families.begin(), families.end(), [&](std::string_view f) { return model.starts_with(f); });
}

std::int64_t characters(std::string_view text) {
  if (UnicodeText::isValidUtf8(text)) return static_cast<std::int64_t>(UnicodeText::characterCount(text));
  return static_cast<std::int64_t>(UnicodeText::characterCount(UnicodeText::repaired(text)));
}

// Ill-formed UTF-8 in a clip or model name goes out as U+FFFD rather than
// failing the request.
std::string serialised(const json& body) { return body.dump(-1, ' ', false, json::error_handler_t::replace); }

}  // namespace

CloudBackend::CloudBackend(CloudConfig config, KeyCallback apiKey, std::shared_ptr<AIUsage> usage,
                           std::shared_ptr<HttpClient> session)
    : config_(std::move(config)),
      apiKey_(std::move(apiKey)),
      usage_(std::move(usage)),
      session_(session ? std::move(session) : std::make_shared<CurlHttpClient>()) {}

AIEngineKind CloudBackend::kind() const { return config_.isThisMac() ? AIEngineKind::local : AIEngineKind::cloud; }

int CloudBackend::maxChunkChars() const { return config_.isThisMac() ? 6000 : 100000; }

std::string CloudBackend::destination() const {
  return config_.isThisMac() ? "this computer (" + config_.host() + ")" : config_.host();
}

std::string CloudBackend::text(const AIRequest& request, std::stop_token stop) {
  return send(request, std::nullopt, stop);
}

std::string CloudBackend::structured(const AIRequest& request, AIStructured as, std::stop_token stop) {
  auto object = extractJSON(send(request, as, stop));
  if (!object) throw AIError::badResponse();
  return std::move(*object);
}

json CloudBackend::body(const AIRequest& request, std::optional<AIStructured> schema) const {
  json b = json::object();
  b["model"] = config_.model;
  if (config_.provider == CloudProvider::openAICompatible) {
    b["messages"] = json::array({json{{"role", "system"}, {"content", request.system}},
                                 json{{"role", "user"}, {"content", request.user}}});
    const std::string ownHost = CloudConfig(CloudProvider::openAICompatible, config_.defaults().openAIBase,
                                            std::nullopt, config_.defaults())
                                    .host();
    if (config_.host() == ownHost) {
      b["max_completion_tokens"] = request.maxTokens + 1500;
      b["reasoning_effort"] = "low";
    } else {
      b["temperature"] = request.temperature;
      b["max_tokens"] = request.maxTokens;
    }
    if (localThinkingOff_) b["chat_template_kwargs"] = json{{"enable_thinking", false}};
    if (schema) {
      b["response_format"] = json{{"type", "json_schema"},
                                  {"json_schema",
                                   json{{"name", std::string(schemaName(*schema))},
                                        {"strict", true},
                                        {"schema", strippedSchema(*schema)}}}};
    }
    return b;
  }

  b["messages"] = json::array({json{{"role", "user"}, {"content", request.user}}});
  b["system"] = request.system;
  std::int64_t limit = std::max<std::int64_t>(request.maxTokens, 256);
  json output = json::object();
  bool thinkingOff = false;
  if (isGeneration5(config_.model)) {
    output["effort"] = "low";
    if (config_.model.starts_with("claude-haiku-5")) {
      thinkingOff = true;
    } else {
      limit += 2048;
    }
  }
  if (schema) output["format"] = json{{"type", "json_schema"}, {"schema", strippedSchema(*schema)}};
  b["max_tokens"] = limit;
  if (thinkingOff) b["thinking"] = json{{"type", "disabled"}};
  if (!output.empty()) b["output_config"] = std::move(output);
  return b;
}

HttpRequest CloudBackend::request(const AIRequest& request, std::optional<AIStructured> schema) const {
  if (auto error = config_.validate()) throw *error;
  auto endpoint = config_.endpoint();
  if (!endpoint) throw AIError::notConfigured("The address isn't valid.");

  std::optional<std::string> given = apiKey_ ? apiKey_() : std::nullopt;
  std::string key = given ? AIKeys::trimmed(*given) : std::string();
  if (given) wipe(*given);
  const bool thisComputer = config_.isThisMac();
  if (key.empty() && !thisComputer) throw AIError::missingKey();
  // A key stored by another tool may hold what would end a header.
  if (AIKeys::hasControlCharacter(key)) {
    wipe(key);
    throw AIError::notConfigured(AIKeyStoreError::invalidKeySentence);
  }

  HttpRequest r;
  r.method = "POST";
  r.url = std::move(*endpoint);
  r.timeout = timeout_;
  r.loopbackAddresses = config_.loopbackAddresses();
  r.headers.emplace_back("content-type", "application/json");
  if (thisComputer) r.headers.emplace_back("Connection", "close");
  if (config_.provider == CloudProvider::openAICompatible) {
    if (!key.empty()) r.headers.emplace_back("Authorization", "Bearer " + key);
  } else {
    if (!key.empty()) r.headers.emplace_back("x-api-key", key);
    r.headers.emplace_back("anthropic-version", anthropicVersion);
  }
  wipe(key);
  r.body = serialised(body(request, schema));
  return r;
}

std::string CloudBackend::send(const AIRequest& req, std::optional<AIStructured> schema, std::stop_token stop) {
  HttpRequest r = request(req, schema);
  HeaderWipe wipeHeaders{r.headers};
  if (stop.stop_requested()) throw AIError::cancelled();
  const std::string host = config_.host();
  if (usage_ && !config_.isThisMac()) {
    usage_->record(AIEngineKind::cloud, host, characters(req.system) + characters(req.user),
                   "System:\n" + req.system + "\n\nMessage:\n" + req.user);
  }

  HttpResponse response;
  try {
    response = session_->perform(r, stop);
  } catch (const HttpError& e) {
    switch (e.kind()) {
      case HttpError::Kind::timeout:
        throw AIError::timeout();
      case HttpError::Kind::cancelled:
        throw AIError::cancelled();
      case HttpError::Kind::notHttp:
      case HttpError::Kind::tooLarge:
        logInfo("AI request to " + host + ": " + e.what());
        throw AIError::badResponse();
      case HttpError::Kind::transport:
        logInfo("AI request to " + host + ": " + e.what());
        throw AIError::network(host);
    }
    throw AIError::network(host);
  }
  if (response.status < 200 || response.status > 299) throw AIError::http(response.status, host);
  return parse(config_.provider, response.body);
}

std::string CloudBackend::parse(CloudProvider provider, std::string_view body) {
  const nlohmann::json reply = nlohmann::json::parse(body, nullptr, false);
  if (reply.is_discarded() || !reply.is_object()) throw AIError::badResponse();

  if (provider == CloudProvider::openAICompatible) {
    const auto choices = reply.find("choices");
    if (choices == reply.end() || !choices->is_array() || choices->empty() || !(*choices)[0].is_object()) {
      throw AIError::badResponse();
    }
    const auto& first = (*choices)[0];
    const auto message = first.find("message");
    if (message == first.end() || !message->is_object()) throw AIError::badResponse();
    const auto refusal = message->find("refusal");
    if (refusal != message->end() && refusal->is_string() && !refusal->get_ref<const std::string&>().empty()) {
      throw AIError::declined();
    }
    const auto content = message->find("content");
    if (content == message->end() || !content->is_string()) throw AIError::badResponse();
    const std::string& text = content->get_ref<const std::string&>();
    if (text.empty()) throw AIError::badResponse();
    const auto finish = first.find("finish_reason");
    if (finish != first.end() && finish->is_string() && *finish == "length") throw AIError::badResponse();
    return text;
  }

  const auto stopReason = reply.find("stop_reason");
  if (stopReason != reply.end() && stopReason->is_string()) {
    if (*stopReason == "refusal") throw AIError::declined();
    if (*stopReason == "max_tokens") throw AIError::badResponse();
  }
  std::string text;
  const auto content = reply.find("content");
  if (content != reply.end() && content->is_array()) {
    for (const auto& block : *content) {
      if (!block.is_object()) continue;
      const auto type = block.find("type");
      if (type == block.end() || !type->is_string() || *type != "text") continue;
      const auto piece = block.find("text");
      if (piece != block.end() && piece->is_string()) text += piece->get_ref<const std::string&>();
    }
  }
  if (text.empty()) throw AIError::badResponse();
  return text;
}

std::optional<std::string> CloudBackend::extractJSON(std::string_view reply) {
  const std::size_t open = reply.find('{');
  const std::size_t close = reply.rfind('}');
  if (open == std::string_view::npos || close == std::string_view::npos || open >= close) return std::nullopt;
  const std::string_view candidate = reply.substr(open, close - open + 1);
  if (!nlohmann::json::accept(candidate)) return std::nullopt;
  return std::string(candidate);
}

}  // namespace vd
